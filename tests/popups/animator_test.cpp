// The popup animator: clips read from content/animations, states played from their start, game
// or unscaled time, and the errors of bad clip documents.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/core/content_error.h"
#include "engine/core/template.h"
#include "engine/log/log.h"
#include "engine/testing/world_test.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace tug {
namespace {

// Registers the animation component types before each test body and empties the clip cache after
// it, so a clip that one test loaded from disk is not handed to the next.
class AnimatorTest : public WorldTest {
  protected:
    AnimatorTest() { RegisterAnimTypes(); }
    ~AnimatorTest() override { AnimationClip::ClearCache(); }

    // A failed load is reported with a non-fatal expectation and still returns null, so a caller
    // that dereferences the clip has to check it first.
    static std::shared_ptr<AnimationClip> Load(const std::string& path) {
        std::string error;
        auto clip = AnimationClip::Load(path, error);
        EXPECT_TRUE(clip) << error;
        return clip;
    }
    // Each call builds a separate clip, even from the same text. A malformed clip document leaves
    // as a ContentError that carries the file name given here.
    static std::shared_ptr<AnimationClip> Parse(const char* text) {
        return AnimationClip::Parse(nlohmann::json::parse(text), "inline.json", "Inline");
    }

    /// An object with an Animator holding `clips` and a child "Content" with an Image.
    Animator* MakeAnimated(std::vector<std::shared_ptr<AnimationClip>> clips,
                           AnimatorUpdateMode mode = AnimatorUpdateMode::Normal) {
        // The child must be called "Content", because the tracks in kGrow find their target by
        // that path below the animator's object. Nothing is posed here; a test has to call Play.
        GameObject* root = GameObject::CreateUI("Popup");
        content = GameObject::CreateUI("Content", root->transform());
        image = content->AddComponent<UI::Image>();
        auto* animator = root->AddComponent<Animator>();
        animator->runtimeAnimatorController.animationClips = std::move(clips);
        animator->updateMode = mode;
        return animator;
    }

    // These point at the objects of the latest MakeAnimated call. A second call in the same test
    // redirects them, and the earlier popup stays in the world.
    GameObject* content = nullptr;
    UI::Image* image = nullptr;
};

// Half a second, or 30 frames at 60 a second. The three tracks differ on purpose: a linear scale
// with two components, an eased alpha, and a position whose first key comes at 0.25 s instead of
// 0.
constexpr const char* kGrow = R"({
    "name": "Grow", "length": 0.5,
    "tracks": [
      {"path": "Content", "property": "localScale",
       "keys": [{"time": 0, "value": [0, 0]}, {"time": 0.5, "value": [2, 4]}]},
      {"path": "Content", "property": "alpha",
       "keys": [{"time": 0, "value": 0, "ease": "OutQuad"}, {"time": 0.5, "value": 1}]},
      {"path": "Content", "property": "localPosition",
       "keys": [{"time": 0.25, "value": [0, 0, 0]}, {"time": 0.5, "value": [10, 20, 0]}]}
    ]})";

TEST_F(AnimatorTest, ThePopupClipsAreDataWithTheirFileNamesAsStates) {
    auto show = Load("animations/PopupShow");
    auto hide = Load("animations/PopupHide");
    ASSERT_TRUE(show && hide);
    EXPECT_EQ(show->name, "PopupShow");
    EXPECT_EQ(hide->name, "PopupHide");
    EXPECT_FLOAT_EQ(show->length, 0.25f);
    EXPECT_FLOAT_EQ(hide->length, 0.2f);
    // The path works with or without its extension, and both spellings give the same clip object,
    // which the pointer comparison proves.
    EXPECT_EQ(Load("animations/PopupShow.json"), show) << "one path, one clip";

    // The show grows the content from 0.8 with alpha; the hide is its reverse.
    const AnimationTrack& scale = show->tracks.at(0);
    EXPECT_EQ(scale.path, "Content");
    EXPECT_EQ(scale.property, AnimatedProperty::LocalScale);
    EXPECT_FLOAT_EQ(scale.Evaluate(0.0f).x, 0.8f);
    EXPECT_FLOAT_EQ(scale.Evaluate(0.25f).x, 1.0f);
    EXPECT_FLOAT_EQ(hide->tracks.at(0).Evaluate(0.0f).x, 1.0f);
    EXPECT_FLOAT_EQ(hide->tracks.at(0).Evaluate(0.2f).x, 0.8f);
}

TEST_F(AnimatorTest, LengthsAndStatesAreFoundByNameAndClipsByIdentity) {
    // Two parses of one text give clips with equal names but different addresses, which is what
    // separates lookup by name from lookup by identity below.
    auto grow = Parse(kGrow);
    auto sameName = Parse(kGrow);
    Animator* animator = MakeAnimated({grow});
    EXPECT_TRUE(animator->HasState("Grow"));
    EXPECT_FALSE(animator->HasState("Shrink"));
    EXPECT_EQ(animator->FindClip("Grow"), grow.get());
    EXPECT_FLOAT_EQ(animator->ClipLength(grow.get()), 0.5f);
    // ClipLength compares pointers, so a clip the controller does not hold gives 0 even when its
    // name matches a state. A null clip also gives 0 instead of failing.
    EXPECT_EQ(animator->ClipLength(sameName.get()), 0.0f) << "another clip of the same name";
    EXPECT_EQ(animator->ClipLength(nullptr), 0.0f);
}

TEST_F(AnimatorTest, PlayShowsTheFirstPoseAtOnceThenAdvancesEveryFrameAndHoldsTheEnd) {
    Animator* animator = MakeAnimated({Parse(kGrow)});
    EXPECT_EQ(content->transform()->localScale(), (Vector3{1, 1, 1})) << "nothing before Play";

    animator->Play("Grow");
    // Play applies the pose at time 0 itself, without waiting for a frame, so the popup is not
    // seen at full size first. The z of 1 stays because the keys give only x and y.
    EXPECT_EQ(content->transform()->localScale(), (Vector3{0, 0, 1}));
    EXPECT_FLOAT_EQ(image->color.a, 0.0f) << "alpha goes to the Graphic without a CanvasGroup";

    // Half of the clip has passed, so the linear scale is halfway between its keys: 0 to 2 gives 1
    // for x, and 0 to 4 gives 2 for y.
    world.StepFrames(15);  // 0.25 s of 0.5
    EXPECT_NEAR(content->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(content->transform()->localScale().y, 2.0f, 1e-4f);
    EXPECT_NEAR(content->transform()->localScale().z, 1.0f, 1e-4f) << "a 2D scale keeps z at 1";
    // OutQuad is 1 - (1 - t)^2, so t = 0.5 gives 1 - 0.25 = 0.75, where a linear track would give
    // 0.5.
    EXPECT_NEAR(image->color.a, 0.75f, 1e-4f) << "OutQuad at half way";
    EXPECT_NEAR(content->transform()->localPosition().x, 0.0f, 1e-4f) << "before its first key";
    EXPECT_TRUE(animator->isPlaying());

    // Frame 30 reaches 0.5 s. The comparisons are exact from here on, so the end must be the last
    // key's own value and not an interpolation close to it.
    world.StepFrames(15);
    EXPECT_FALSE(animator->isPlaying());
    EXPECT_EQ(content->transform()->localScale(), (Vector3{2, 4, 1}));
    EXPECT_EQ(content->transform()->localPosition(), (Vector3{10, 20, 0}));
    world.StepFrames(30);
    EXPECT_EQ(content->transform()->localScale(), (Vector3{2, 4, 1})) << "the last pose holds";
    // The time of a clip that does not loop stops at its length, although 60 frames, or 1 s, have
    // been stepped.
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.5f);
}

TEST_F(AnimatorTest, PlayingAPlayingStateRestartsIt) {
    Animator* animator = MakeAnimated({Parse(kGrow)});
    animator->Play("Grow");
    // 20 of 30 frames have played. Without a restart the clip would end 10 frames later, so still
    // playing 29 frames after the second Play shows that the time went back to 0.
    world.StepFrames(20);
    animator->Play("Grow");
    EXPECT_EQ(animator->stateTime(), 0.0f);
    EXPECT_EQ(content->transform()->localScale(), (Vector3{0, 0, 1}));
    world.StepFrames(29);
    EXPECT_TRUE(animator->isPlaying());
    world.StepFrames(1);
    EXPECT_FALSE(animator->isPlaying());
}

TEST_F(AnimatorTest, UnscaledTimeRunsWhileTheGameIsPausedAndNormalTimeWaits) {
    for (AnimatorUpdateMode mode : {AnimatorUpdateMode::UnscaledTime, AnimatorUpdateMode::Normal}) {
        const bool unscaled = mode == AnimatorUpdateMode::UnscaledTime;
        SCOPED_TRACE(unscaled ? "unscaled" : "normal");
        Animator* animator = MakeAnimated({Parse(kGrow)}, mode);
        // With a time scale of 0, scaled time stands still while frames go on. The 30 frames
        // therefore finish the unscaled clip and leave the normal one at time 0.
        Time::setTimeScale(0.0f);
        animator->Play("Grow");
        world.StepFrames(30);
        EXPECT_EQ(animator->isPlaying(), !unscaled);
        EXPECT_FLOAT_EQ(animator->stateTime(), unscaled ? 0.5f : 0.0f);
        // Back at normal speed, another 30 frames are just enough for the waiting clip to play
        // from its start to its end.
        Time::setTimeScale(1.0f);
        world.StepFrames(30);
        EXPECT_FALSE(animator->isPlaying());
    }
}

TEST_F(AnimatorTest, AlphaGoesToTheCanvasGroupWhenThereIsOne) {
    Animator* animator = MakeAnimated({Parse(kGrow)});
    // Added after the Image but before Play. The same alpha track that coloured the Image in the
    // earlier test now writes to the group, and the Image keeps its alpha of 1.
    auto* group = content->AddComponent<CanvasGroup>();
    animator->Play("Grow");
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f) << "the graphic keeps its own colour";
}

TEST_F(AnimatorTest, ALoopingClipWrapsAround) {
    auto clip = Parse(R"({"name": "Spin", "length": 1, "loop": true, "tracks": [
        {"property": "rotationZ", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 360}]}]})");
    Animator* animator = MakeAnimated({clip});
    animator->Play("Spin");
    // 75 frames are 1.25 s. Taking off one length of 1 s leaves 0.25 s, and a quarter of 360
    // degrees is 90.
    world.StepFrames(75);
    EXPECT_TRUE(animator->isPlaying());
    EXPECT_NEAR(animator->stateTime(), 0.25f, 1e-4f);
    EXPECT_NEAR(animator->transform()->localEulerAngles().z, 90.0f, 1e-2f)
        << "path '' is the object";
}

TEST_F(AnimatorTest, AnUnknownStateWarnsOnceAndChangesNothing) {
    Animator* animator = MakeAnimated({Parse(kGrow)});
    animator->Play("Grow");
    // Moves 0.1 s into the clip, so that a failed Play that reset the time would show up as a
    // state time of 0.
    world.StepFrames(6);
    LogCapture log;
    // Asked for twice to show that the warning is given once for the missing state, not once per
    // call.
    animator->Play("Missing");
    animator->Play("Missing");
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "no state 'Missing'"), 1);
    EXPECT_EQ(animator->currentStateName(), "Grow");
    EXPECT_GT(animator->stateTime(), 0.0f);
}

TEST_F(AnimatorTest, TemplatesReadTheControllerAndUpdateMode) {
    auto t = Template::Parse(R"({"name": "P", "components": [{"type": "Animator",
        "updateMode": "UnscaledTime", "speed": 2,
        "controller": {"clips": ["animations/PopupShow", "animations/PopupHide"]}}]})",
                             "inline.json");
    GameObject* object = Instantiate(*t);
    auto* animator = object->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->updateMode, AnimatorUpdateMode::UnscaledTime);
    EXPECT_EQ(animator->speed, 2.0f);
    EXPECT_TRUE(animator->HasState("PopupShow"));
    // The same pointer comes back from Load, so a template's controller takes its clips from the
    // shared cache and does not read copies of its own.
    EXPECT_EQ(animator->FindClip("PopupHide"), Load("animations/PopupHide").get());
}

TEST_F(AnimatorTest, BadDocumentsNameThePlaceAndTheProblem) {
    // `where` is the path of the offending value inside the document, with list positions counted
    // from 0; `problem` is a part of the message, not the whole of it.
    struct Case {
        const char* document;
        const char* where;
        const char* problem;
    };
    // Times must rise strictly, so two keys at 0.5 are refused at the second key, and a key at 2
    // does not fit a clip of length 1.
    const Case cases[] = {
        {R"({"tracks": []})", "/", "missing key 'length'"},
        {R"({"length": -1})", "/length", "0 or more"},
        {R"({"length": 1, "speed": 2})", "/speed", "unknown key 'speed'"},
        {R"({"length": 1, "tracks": [{"property": "colour", "keys": [{"time": 0, "value": 1}]}]})",
         "/tracks/0/property", "unknown property 'colour'"},
        {R"({"length": 1, "tracks": [{"property": "alpha", "keys": []}]})", "/tracks/0/keys",
         "at least one key"},
        {R"({"length": 1, "tracks": [{"property": "alpha",
            "keys": [{"time": 0.5, "value": 1}, {"time": 0.5, "value": 0}]}]})",
         "/tracks/0/keys/1/time", "must increase"},
        {R"({"length": 1, "tracks": [{"property": "alpha", "keys": [{"time": 2, "value": 1}]}]})",
         "/tracks/0/keys/0/time", "outside the clip"},
        {R"({"length": 1, "tracks": [{"property": "alpha",
            "keys": [{"time": 0, "value": 1, "ease": "Wobbly"}]}]})",
         "/tracks/0/keys/0/ease", "unknown ease 'Wobbly'"},
        {R"({"length": 1, "tracks": [{"property": "alpha", "keys": [{"time": 0, "value": "x"}]}]})",
         "/tracks/0/keys/0/value", "expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        try {
            // Reaching the next line means that nothing was thrown, which is itself a failure of
            // the case.
            AnimationClip::Parse(nlohmann::json::parse(c.document), "bad.json", "Bad");
            ADD_FAILURE() << "the clip was read";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "bad.json");
            // The table writes "/" for the document as a whole, while the error reports that place
            // as an empty string.
            EXPECT_EQ(e.where(), std::string(c.where) == "/" ? "" : c.where);
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << e.problem();
        }
    }
}

TEST_F(AnimatorTest, AMissingClipOrTwoStatesOfOneNameStopTheTemplate) {
    std::string error;
    // Load answers a missing file with null and a message in `error`; it does not throw. A
    // template that names the same clip does throw, as the loop below checks.
    EXPECT_EQ(AnimationClip::Load("animations/NoSuchClip", error), nullptr);
    EXPECT_NE(error.find("NoSuchClip"), std::string::npos) << error;

    // The three controllers name a missing clip, list one clip twice so that two states would both
    // be called PopupShow, and use a "states" key in place of "clips".
    for (const char* controller :
         {R"({"clips": ["animations/NoSuchClip"]})",
          R"({"clips": ["animations/PopupShow", "animations/PopupShow"]})", R"({"states": []})"}) {
        SCOPED_TRACE(controller);
        const std::string document =
            std::string(R"({"name": "P", "components": [{"type": "Animator", "controller": )") +
            controller + "}]}";
        EXPECT_THROW(Template::Parse(document, "inline.json"), ContentError);
    }
}

}  // namespace
}  // namespace tug
