// The skeletal-animation runtime: reading skeleton documents, posing, the animation state's
// tracks, time scales and events, and the component in a fixed-step world.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/log/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_system.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/testing/world_test.h"

namespace tug {
namespace {

/// A small skeleton: an arm on a root, one slot with two attachments, and timed animations.
constexpr const char* kMover = R"({
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 1, "rotation": 90}],
  "slots": [{"name": "hand", "bone": "arm", "attachment": "open", "attachments": {
      "open": {"type": "circle", "radius": 0.2},
      "fist": {"type": "rect", "width": 0.2, "height": 0.2}}}],
  "animations": {
    "move": {"bones": {"arm": {"translate": [{"time": 0, "x": 0}, {"time": 1, "x": 2}]}}},
    "spin": {"duration": 0.5, "bones": {"arm": {"rotate": [{"time": 0, "angle": 0},
                                                           {"time": 0.5, "angle": 180}]}}},
    "grab": {"slots": {"hand": {"attachment": [{"time": 0.5, "name": "fist"}],
                                "color": [{"time": 0, "color": "#FFFFFF", "curve": "stepped"},
                                          {"time": 1, "color": "#FF0000"}]}}}
  }
})";

// The name "inline.json" goes to both the JSON reader and the skeleton parser; it is the file name
// that a ContentError is expected to report.
std::shared_ptr<SkeletonData> ParseSkeleton(const std::string& text) {
    return SkeletonData::Parse(ParseJsonText(text, "inline.json"), "inline.json", "inline");
}

/// A state over kMover with a skeleton to pose, counting events by kind.
struct MoverState {
    // The order of these members matters: the skeleton and the state are both built from data, so
    // it has to be initialised first.
    std::shared_ptr<SkeletonData> data = ParseSkeleton(kMover);
    Skeleton skeleton{data};
    AnimationState state{data};
    int starts = 0;
    int completes = 0;
    int ends = 0;
    // The listeners capture this, so a MoverState must stay where it was constructed; a copy or a
    // move would leave them counting into the old object.
    MoverState() {
        state.Start += [this](TrackEntry&) { ++starts; };
        state.Complete += [this](TrackEntry&) { ++completes; };
        state.End += [this](TrackEntry&) { ++ends; };
    }
    /// `seconds` of 60 Hz updates.
    void Run(float seconds) {
        // Rounding keeps a product just below a whole number from losing a frame: 0.95 s gives 57
        // updates. Zero seconds gives no update at all but still poses the skeleton. The pose is
        // applied once, after the last update, so listeners run before the bones have moved.
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) state.Update(1.0f / 60.0f);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
    }
    // Bone 1 is the arm. Its setup x is 1 and "move" adds 0 to 2, so this value runs from 1 to 3
    // during that animation.
    float armX() const { return skeleton.bones()[1].x; }
};

// ---- data ----

TEST(SkeletonDataTest, ReadsBonesSlotsAndAnimations) {
    auto data = ParseSkeleton(kMover);
    ASSERT_EQ(data->bones.size(), 2u);
    // The parent is stored as an index into the bones, here that of the root.
    EXPECT_EQ(data->bones[1].parent, 0);
    EXPECT_FLOAT_EQ(data->bones[1].rotation, 90.0f);
    ASSERT_EQ(data->slots.size(), 1u);
    EXPECT_EQ(data->slots[0].attachments.size(), 2u);
    // The attachment named in the document is resolved while parsing, so the slot refers to the
    // same one that a lookup by name finds.
    EXPECT_EQ(data->slots[0].attachment, data->slots[0].FindAttachment("open"));
    EXPECT_FLOAT_EQ(data->FindAnimation("move")->duration, 1.0f) << "the last key's time";
    EXPECT_FLOAT_EQ(data->FindAnimation("spin")->duration, 0.5f);
    EXPECT_EQ(data->FindAnimation("nope"), nullptr);
}

TEST(SkeletonDataTest, BadDocumentsNameThePlaceAndTheProblem) {
    struct Case {
        const char* text;
        const char* where;
        const char* problem;
    };
    // Each document holds one fault, and the expected place is a path of keys and array indices
    // down to it. In the second case bone "b" does exist, but after its child: a parent has to be
    // listed before the bones that name it. In the polygon, the edge from (0,0) to (1,1) crosses
    // the one from (1,0) to (0,1).
    const Case cases[] = {
        {R"({"bones": [{"name": "a", "colour": 1}]})", "/bones/0/colour", "unknown key 'colour'"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "/bones/0/parent",
         "unknown parent bone 'b'"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "/bones/1", "a second bone"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})", "/slots/0/bone",
         "unknown bone 'x'"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "q"}]})",
         "/slots/0/attachment", "no attachment named 'q'"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachments":
             {"z": {"type": "polygon", "points": [[0,0],[1,1],[1,0],[0,1]]}}}]})",
         "/slots/0/attachments/z/points", "crosses itself"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachments":
             {"z": {"type": "star"}}}]})",
         "/slots/0/attachments/z/type", "unknown attachment type 'star'"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate":
             [{"time": 1, "angle": 0}, {"time": 0.5, "angle": 1}]}}}}})",
         "/animations/m/bones/a/rotate/1/time", "must not go back"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate":
             [{"time": 0, "angle": 0, "curve": [2, 0, 0.5, 1]}]}}}}})",
         "/animations/m/bones/a/rotate/0/curve", "between 0 and 1"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"b": {}}}}})",
         "/animations/m/bones/b", "unknown bone 'b'"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"duration": 0.5, "bones": {"a":
             {"scale": [{"time": 1}]}}}}})",
         "/animations/m/duration", "ends before the last key"},
    };
    for (const Case& c : cases) {
        try {
            ParseSkeleton(c.text);
            // This failure is not fatal, so the remaining cases still run and one pass reports
            // every document that was wrongly accepted.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "inline.json");
            EXPECT_EQ(e.where(), c.where) << e.what();
            // The message is matched by a fragment, which leaves its wording free, whereas the
            // file and the place have to be exact.
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.what();
        }
    }
}

TEST(SkeletonDataTest, CurvesShapeTheWayBetweenKeys) {
    const Curve linear;
    const Curve stepped{Curve::Type::Stepped};
    // The control points (0.42, 0) and (0.58, 1) mirror each other about the middle, which is why
    // an input of 0.5 maps to itself.
    const Curve easeInOut{Curve::Type::Bezier, 0.42f, 0.0f, 0.58f, 1.0f};
    EXPECT_FLOAT_EQ(linear.Apply(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(stepped.Apply(0.99f), 0.0f);
    EXPECT_FLOAT_EQ(stepped.Apply(1.0f), 1.0f);
    EXPECT_NEAR(easeInOut.Apply(0.5f), 0.5f, 1e-4f) << "symmetric";
    EXPECT_LT(easeInOut.Apply(0.2f), 0.2f) << "slow start";
    EXPECT_GT(easeInOut.Apply(0.8f), 0.8f) << "slow end";
    float last = 0.0f;
    // Twenty-one samples from 0 to 1 check that the eased value never runs backwards.
    for (int i = 0; i <= 20; ++i) {
        const float v = easeInOut.Apply(static_cast<float>(i) / 20.0f);
        EXPECT_GE(v, last);
        last = v;
    }
}

TEST(SkeletonDataTest, PolygonsOfAnyWindingSplitIntoTrianglesCoveringThem) {
    // Indices come in threes, one triple for each triangle. Half the absolute cross product is a
    // triangle's area whichever way it winds, so the same sum serves both windings.
    auto area = [](const std::vector<Vector2>& p, const std::vector<int>& tris) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < tris.size(); i += 3) {
            const Vector2 a = p[static_cast<std::size_t>(tris[i])];
            const Vector2 b = p[static_cast<std::size_t>(tris[i + 1])];
            const Vector2 c = p[static_cast<std::size_t>(tris[i + 2])];
            sum += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
        }
        return sum;
    };
    // Trousers-like outline (concave), an L, and the L clockwise; with a straight corner.
    std::vector<Vector2> trousers{{-1, 1}, {1, 1},      {1, -1}, {0.2f, -1},
                                  {0, 0},  {-0.2f, -1}, {-1, -1}};
    std::vector<Vector2> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}};
    std::vector<Vector2> ellClockwise(ell.rbegin(), ell.rend());
    // The trousers are a 2 by 2 square less a notch of base 0.4 and height 1, so 4 - 0.2 = 3.8.
    // The L is a 2 by 1 bar plus a unit square, so 3 either way round.
    const std::pair<std::vector<Vector2>*, float> cases[] = {
        {&trousers, 4.0f - 0.2f}, {&ell, 3.0f}, {&ellClockwise, 3.0f}};
    for (const auto& [points, expected] : cases) {
        std::vector<int> triangles;
        ASSERT_TRUE(TriangulatePolygon(*points, triangles));
        EXPECT_NEAR(area(*points, triangles), expected, 1e-4f);
    }
    std::vector<int> none;
    EXPECT_FALSE(TriangulatePolygon({{0, 0}, {1, 1}, {2, 2}}, none)) << "no area";
}

// ---- posing ----

TEST(SkeletonTest, AnimationsPoseOverTheSetupPoseAndBonesFollowTheirParents) {
    MoverState m;
    m.state.SetAnimation(0, "move", false);
    m.Run(0.5f);
    EXPECT_NEAR(m.armX(), 2.0f, 1e-4f) << "setup x 1 plus half of 2";
    // The arm turned 90 degrees: its local x axis points up in the skeleton.
    Bone& arm = m.skeleton.bones()[1];
    EXPECT_NEAR(arm.worldRotation(), 90.0f, 1e-3f);
    // Changing a local value does not move the children until the world transforms are recomputed.
    // The arm then sits at 5 + 2 = 7, since its own rotation does not shift its origin.
    m.skeleton.bones()[0].x = 5.0f;
    m.skeleton.UpdateWorldTransform();
    EXPECT_NEAR(arm.worldPosition().x, 7.0f, 1e-4f);

    // "grab" replaces "move" on the same track and has no key for the arm, so the earlier offset
    // must vanish instead of lingering from the last pose.
    m.state.SetAnimation(0, "grab", false);
    m.Run(0.25f);
    const Slot& hand = m.skeleton.slots()[0];
    EXPECT_EQ(hand.attachmentData()->name, "open") << "before the first attachment key";
    EXPECT_EQ(hand.color, Color::white()) << "stepped colour holds";
    EXPECT_NEAR(m.armX(), 1.0f, 1e-4f) << "a bone no track keys is back in its setup pose";
    // The entry is now at 0.75 s, past the attachment key at 0.5 s.
    m.Run(0.5f);
    EXPECT_EQ(hand.attachmentData()->name, "fist");
}

TEST(SkeletonTest, AHigherTrackWinsWhereBothKey) {
    MoverState m;
    m.state.SetAnimation(0, "move", true);
    m.state.SetAnimation(1, "spin", true);
    // The tracks key different properties of the same bone, so both show. At 0.25 s "move" has
    // added 0.5 to the setup x of 1, and "spin" is half-way to 180 degrees, on top of the setup
    // rotation of 90.
    m.Run(0.25f);
    EXPECT_NEAR(m.armX(), 1.5f, 1e-4f) << "track 0 still moves the arm";
    EXPECT_NEAR(m.skeleton.bones()[1].rotation, 90.0f + 90.0f, 1e-3f) << "track 1 turns it";
}

// ---- the animation state ----

TEST(AnimationStateTest, ANonLoopingEntryCompletesOnceAtTheEndAndHolds) {
    MoverState m;
    TrackEntryHandle entry = m.state.SetAnimation(0, "move", false);
    int own = 0;
    entry->Complete += [&](TrackEntry& e) {
        ++own;
        EXPECT_FLOAT_EQ(e.animationTime(), 1.0f);
    };
    // 57 updates stop just short of the end at 1 s. The six that follow reach 1.05 s, and the
    // listener still sees the time held at exactly 1.
    m.Run(0.95f);
    EXPECT_EQ(own, 0);
    EXPECT_EQ(m.starts, 1);
    m.Run(0.1f);
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(entry->isComplete());
    m.Run(2.0f);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(m.completes, 1) << "the state hears it once too";
    EXPECT_NEAR(m.armX(), 3.0f, 1e-4f) << "holds the last pose";
    // Completing does not end an entry: it stays current on its track until something replaces or
    // clears it.
    EXPECT_TRUE(entry->isCurrent());
}

TEST(AnimationStateTest, BackwardsPlayStartsAtTheEndAndCompletesAtTheStart) {
    MoverState m;
    TrackEntryHandle entry = m.state.SetAnimation(0, "move", false);
    // A negative scale on an entry that has not yet advanced moves its starting point to the end
    // of the animation, here 1 s.
    entry->setTimeScale(-1.0f);
    EXPECT_FLOAT_EQ(entry->animationTime(), 1.0f);
    // No time passes here; the run only applies the pose, which shows the entry before its first
    // update.
    m.Run(0.0f);
    EXPECT_NEAR(m.armX(), 3.0f, 1e-4f) << "the end pose first";
    m.Run(0.5f);
    EXPECT_NEAR(m.armX(), 2.0f, 1e-3f);
    EXPECT_EQ(m.completes, 0);
    // Together with the 0.5 s before, this overshoots the start by about 0.05 s; the time is held
    // at 0 and completion is reported once.
    m.Run(0.55f);
    EXPECT_NEAR(m.armX(), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(entry->animationTime(), 0.0f);
    EXPECT_EQ(m.completes, 1);
    m.Run(1.0f);
    EXPECT_EQ(m.completes, 1);

    // Replacing an entry that rests at the start plays the whole way back again, at its speed.
    TrackEntryHandle fast = m.state.SetAnimation(0, "move", false);
    // At four times the speed the 1 s animation needs 0.25 s, so the 0.3 s run below is enough to
    // complete it.
    fast->setTimeScale(-4.0f);
    EXPECT_FLOAT_EQ(fast->animationTime(), 1.0f);
    m.Run(0.3f);
    EXPECT_EQ(m.completes, 2);
}

TEST(AnimationStateTest, AReplacedEntryNeverCompletesAndTheReverseRunsBackFromWhereItWas) {
    MoverState m;
    TrackEntryHandle forward = m.state.SetAnimation(0, "move", false);
    int forwardCompletes = 0;
    int forwardEnds = 0;
    forward->Complete += [&](TrackEntry&) { ++forwardCompletes; };
    forward->End += [&](TrackEntry&) { ++forwardEnds; };
    m.Run(0.4f);
    TrackEntryHandle backward = m.state.SetAnimation(0, "move", false);
    // Here the replaced entry was part-way through, at 0.4 s, so the reversed one picks up from
    // there instead of from the end. The negative scale is set before any update, while the new
    // entry has not moved.
    backward->setTimeScale(-1.0f);
    EXPECT_NEAR(backward->animationTime(), 0.4f, 1e-4f);
    // 0.2 s back from 0.4 leaves the time at 0.2, and the arm at 1 + 2 * 0.2 = 1.4.
    m.Run(0.2f);
    EXPECT_EQ(forwardEnds, 1);
    EXPECT_TRUE(forward->isEnded());
    EXPECT_NEAR(m.armX(), 1.4f, 1e-3f) << "running back from the pose on screen";
    m.Run(3.0f);
    EXPECT_EQ(forwardCompletes, 0);
    EXPECT_EQ(m.completes, 1) << "only the backwards entry completed";

    // Setting the ended entry's time scale does nothing to the track.
    forward->setTimeScale(1.0f);
    m.Run(2.0f);
    EXPECT_EQ(forwardCompletes, 0);
    EXPECT_NEAR(m.armX(), 1.0f, 1e-4f);
}

TEST(AnimationStateTest, AnEntryReplacedInTheUpdateItArrivedNeverCompletes) {
    MoverState m;
    TrackEntryHandle first = m.state.SetAnimation(0, "spin", false);
    TrackEntryHandle second = m.state.SetAnimation(1, "spin", false);
    int secondCompletes = 0;
    second->Complete += [&](TrackEntry&) { ++secondCompletes; };
    // Both arrive in the same update; track 0's listener replaces track 1's entry first.
    first->Complete += [&](TrackEntry&) { m.state.SetAnimation(1, "move", false); };
    // Both entries arrive at 0.5 s, and the run goes on well past that so a late completion of the
    // second would be counted. Its replacement lasts 1 s and is still playing at the end.
    m.Run(1.0f);
    EXPECT_EQ(secondCompletes, 0);
    EXPECT_TRUE(second->isEnded());
}

TEST(AnimationStateTest, TimeScaleZeroFreezesAndResumes) {
    MoverState m;
    TrackEntryHandle entry = m.state.SetAnimation(0, "move", false);
    m.Run(0.25f);
    // The state's scale applies to its tracks as a whole and is separate from the scale of an
    // entry; either one at zero stops the time without losing the position.
    m.state.timeScale = 0.0f;
    m.Run(2.0f);
    EXPECT_NEAR(entry->animationTime(), 0.25f, 1e-4f);
    EXPECT_EQ(m.completes, 0);
    m.state.timeScale = 1.0f;
    entry->setTimeScale(0.0f);
    m.Run(1.0f);
    EXPECT_NEAR(entry->animationTime(), 0.25f, 1e-4f) << "the entry's own scale freezes too";
    entry->setTimeScale(1.0f);
    // From 0.25 s another second reaches past the end, so the entry completes once, with nothing
    // made up for the frozen time.
    m.Run(1.0f);
    EXPECT_EQ(m.completes, 1);
}

TEST(AnimationStateTest, LoopingEntriesCompleteOncePerLoopInEitherDirection) {
    for (float scale : {1.0f, -1.0f}) {
        MoverState m;
        TrackEntryHandle entry = m.state.SetAnimation(0, "spin", true);  // 0.5 s a loop
        entry->setTimeScale(scale);
        // 1.3 s is two loops of 0.5 s and 0.3 s of a third. Forwards that leaves the time at 0.3;
        // backwards it is 0.5 - 0.3 = 0.2.
        m.Run(1.3f);
        EXPECT_EQ(m.completes, 2) << "time scale " << scale;
        EXPECT_EQ(entry->completedLoops(), 2);
        EXPECT_NEAR(entry->animationTime(), scale > 0 ? 0.3f : 0.2f, 1e-3f);
        EXPECT_FALSE(entry->isComplete()) << "a looping entry never rests";
    }
}

TEST(AnimationStateTest, QueuedEntriesFollowWhenTheOneBeforeCompletes) {
    MoverState m;
    TrackEntryHandle spin = m.state.SetAnimation(0, "spin", false);
    // The delay counts from the end of "spin" at 0.5 s, so the change is due at 0.75 s: after the
    // check at 0.6 s and before the one at 0.9 s.
    TrackEntryHandle move = m.state.AddAnimation(0, "move", false, 0.25f);
    m.Run(0.6f);
    EXPECT_EQ(m.state.GetCurrent(0), spin) << "waits out the delay after the end";
    m.Run(0.3f);
    EXPECT_EQ(m.state.GetCurrent(0), move);
    EXPECT_TRUE(spin->isEnded());
    EXPECT_EQ(m.ends, 1);

    // Behind a looping entry it takes over at the end of the loop under way.
    TrackEntryHandle loop = m.state.SetAnimation(0, "spin", true);
    m.Run(0.2f);
    // Queued at 0.2 s into the loop, the entry waits for the loop's end at 0.5 s. The loop is
    // still current at 0.4 s and has given way by 0.55 s.
    TrackEntryHandle next = m.state.AddAnimation(0, "move", false);
    m.Run(0.2f);
    EXPECT_EQ(m.state.GetCurrent(0), loop);
    m.Run(0.15f);
    EXPECT_EQ(m.state.GetCurrent(0), next);
}

TEST(AnimationStateTest, UnknownAnimationsAndClearedTracks) {
    // The capture has to exist before the unknown name is used, or the warning would go
    // unrecorded.
    LogCapture log;
    MoverState m;
    // An unknown animation gives a null handle and a warning, so a caller must check the handle
    // before using it.
    EXPECT_EQ(m.state.SetAnimation(0, "fly", false), nullptr);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "no animation named 'fly'"), 1);
    TrackEntryHandle entry = m.state.SetAnimation(0, "move", false);
    m.Run(0.5f);
    // Clearing ends the entry without completing it. The next run poses the skeleton with no track
    // left, which returns the arm to its setup x of 1.
    m.state.ClearTrack(0);
    m.Run(0.1f);
    EXPECT_EQ(m.state.GetCurrent(0), nullptr);
    EXPECT_TRUE(entry->isEnded());
    EXPECT_NEAR(m.armX(), 1.0f, 1e-4f) << "back to the setup pose";
    m.Run(1.0f);
    EXPECT_EQ(m.completes, 0);
}

// ---- the component ----

class SkeletonWorldTest : public WorldTest {
  protected:
    void SetUp() override { RegisterSkeletonTypes(); }

    SkeletonAnimation* Pants() {
        std::string error;
        auto data = SkeletonData::Load("skeletons/pants", error);
        // An ASSERT macro returns without a value, so it cannot be used in a function that returns
        // a pointer; this check records the failure and carries on.
        EXPECT_NE(data, nullptr) << error;
        GameObject* go = GameObject::Create("Pants");
        auto* animation = go->AddComponent<SkeletonAnimation>();
        animation->setSkeletonData(data);
        return animation;
    }
    static float SliderY(const SkeletonAnimation& s) {
        return s.skeleton()->FindBone("slider")->worldPosition().y;
    }
};

TEST_F(SkeletonWorldTest, TheZipPullSlidesUpAndTheOpeningCloses) {
    SkeletonAnimation* pants = Pants();
    const float bottom = SliderY(*pants);
    const Slot* opening = pants->skeleton()->FindSlot("opening");
    ASSERT_NE(opening, nullptr);
    EXPECT_NE(opening->attachmentData(), nullptr) << "open before the pull";

    TrackEntryHandle entry = pants->state().SetAnimation(0, "buckle", false);
    EXPECT_NEAR(entry->duration(), 0.8f, 1e-4f);
    int completes = 0;
    entry->Complete += [&](TrackEntry&) { ++completes; };
    // This is half of the 0.8 s animation. The 0.5 s step further down makes 0.9 s in all, enough
    // to pass the end and complete.
    world.Step(0.4);
    const float middle = SliderY(*pants);
    EXPECT_GT(middle, bottom + 0.2f);
    world.Step(0.5);
    EXPECT_EQ(completes, 1);
    EXPECT_GT(SliderY(*pants), middle + 0.2f);
    EXPECT_EQ(opening->attachmentData(), nullptr) << "closed at the end";

    // The opening's tip stays with the slider on the way up.
    entry = pants->state().SetAnimation(0, "buckle", false);
    // Reversed after a finished run, the entry starts at 0.8 s; the 0.3 s step then leaves it at
    // 0.5 s, a pose between open and closed where the two bones can be compared.
    entry->setTimeScale(-1.0f);
    world.Step(0.3);
    const Bone* gap = pants->skeleton()->FindBone("gap");
    // The tip is a fixed point in the gap bone's own space, so it has to go through that bone's
    // world transform before its height can be compared with the slider's.
    const float tip = gap->world.Apply({0.0f, -0.85f}).y;
    EXPECT_NEAR(tip, SliderY(*pants), 0.03f);
}

TEST_F(SkeletonWorldTest, TheSkeletonsTimeScaleZeroFreezesItWhereItIs) {
    SkeletonAnimation* pants = Pants();
    TrackEntryHandle entry = pants->SetAnimation(0, "buckle", false);
    int completes = 0;
    entry->Complete += [&](TrackEntry&) { ++completes; };
    world.Step(0.3);
    pants->timeScale = 0.0f;
    const float frozen = SliderY(*pants);
    // Two seconds would be more than enough to finish the animation, so an unchanged position and
    // no completion show that the component's scale stops it entirely.
    world.Step(2.0);
    EXPECT_FLOAT_EQ(SliderY(*pants), frozen);
    EXPECT_EQ(completes, 0);
    pants->timeScale = 2.0f;
    // The first step used 0.3 s of the 0.8 s; at double speed this one covers 0.6 s, more than the
    // 0.5 s that remained.
    world.Step(0.3);
    EXPECT_EQ(completes, 1) << "0.5 s left at double speed";
}

TEST_F(SkeletonWorldTest, ATemplateSetsTheComponentWhichPlaysOnWaking) {
    world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "tests/skeleton/content");
    // Loaded templates are cached, so the cache is emptied here to make the load read from the
    // test's content folder, and again at the end to keep this template from later tests.
    Template::ClearCache();
    auto* mover =
        Instantiate(*Template::Load("templates/Mover"))->GetComponent<SkeletonAnimation>();
    ASSERT_NE(mover, nullptr);
    ASSERT_TRUE(mover->valid());
    EXPECT_EQ(mover->sortingOrder, 4);
    // No step has run yet, so an entry on track 0 shows that playback was set up during
    // Instantiate.
    TrackEntryHandle entry = mover->state().GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animationName(), "move");
    EXPECT_TRUE(entry->loop);
    // A quarter of a second at a time scale of 2 brings the entry to 0.5 s, half-way through
    // "move".
    world.Step(0.25);
    EXPECT_NEAR(entry->animationTime(), 0.5f, 0.02f) << "timeScale 2";
    // Half scale at (1, 2); half-way through the move the arm is at x = 2 in the skeleton.
    EXPECT_NEAR(mover->BoneWorldPosition("root").y, 2.0f, 1e-4f);
    EXPECT_NEAR(mover->BoneWorldPosition("arm").x, 1.0f + 0.5f * 2.0f, 0.03f);
    Template::ClearCache();
}

TEST_F(SkeletonWorldTest, TheZipDrawsInOneBatchAndTheClosedOpeningIsNotDrawn) {
    Screen::SetSize(540, 960);
    NullRenderDevice device(540, 960);
    // This device stands in for a real one and supplies the draw call and triangle counts that the
    // checks read.
    world.AddSystem<RenderSystem>(device);
    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0, 0, -10});
    eye->AddComponent<Camera>();
    SkeletonAnimation* pants = Pants();
    world.StepFrames(1);
    EXPECT_EQ(device.lastFrameStats().drawCalls, 1);
    // The open count is the baseline, so the later check does not depend on how many triangles the
    // whole skeleton has.
    const int open = device.lastFrameStats().triangles;
    EXPECT_GT(open, 10);
    pants->SetAnimation(0, "buckle", false);
    // One second runs past the 0.8 s animation, so the opening has lost its attachment and its
    // triangle drops out of the count.
    world.Step(1.0);
    EXPECT_EQ(device.lastFrameStats().drawCalls, 1);
    EXPECT_EQ(device.lastFrameStats().triangles, open - 1) << "the opening's one triangle";
    // The camera stays active, so the count of zero comes from the deactivated object alone.
    pants->gameObject()->SetActive(false);
    world.StepFrames(1);
    EXPECT_EQ(device.lastFrameStats().drawCalls, 0);
}

}  // namespace
}  // namespace tug
