// The behaviours of single levels: the held catch, the rope, the bow and arrow, the push and the
// detector that lets the water run.
#include <gtest/gtest.h>

#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "engine/tween/tween.h"
#include "mechanics/behaviours/level24_catch.h"
#include "mechanics/behaviours/level25_rope.h"
#include "mechanics/behaviours/level26_arrow.h"
#include "mechanics/behaviours/level26_bow.h"
#include "mechanics/behaviours/level27_push.h"
#include "mechanics/behaviours/level29_detect.h"
#include "mechanics/drag/draggable_object_no_reback.h"
#include "tests/behaviours/behaviour_fixture.h"

namespace tug::testing {
namespace {

// Checks the props that belong to one level each, driven by real contacts, pointer drags or direct
// calls. CatchTest, ArrowTest and WaterDetectTest build their prop in the constructor and count
// its OnDone event; the push test does the same inside its body, while the rope and bow string
// have no event and are judged by their line points. Most timing checks come in pairs, one shortly
// before the due moment and one shortly after, so the steps within a test add up and cannot be
// changed singly.
class CatchTest : public BehaviourTest {
  protected:
    CatchTest() {
        hand = MakeBox("Hand", {0.0f, 0.0f}, {2.0f, 0.2f}, false)->AddComponent<Level24Catch>();
        hand->OnDone.AddListener([this] { ++done; });
    }
    Level24Catch* hand = nullptr;
    int done = 0;
};

TEST_F(CatchTest, ABallHeldForThreeSecondsIsDone) {
    // The ball's underside starts at 0.25 and the hand's top is at 0.1, so it lands after a short
    // fall and the count ends at about 3.2 s. The checks at 3.0 s and 3.3 s lie on either side.
    MakeBall("Ball", {0.0f, 0.5f}, "Untagged", 1.0f);
    world.Step(0.5);
    ASSERT_TRUE(hand->countTween.IsActive()) << "the ball has landed, at about 0.2 s";
    world.Step(2.5);
    EXPECT_EQ(done, 0);
    world.Step(0.3);
    EXPECT_EQ(done, 1);
}

TEST_F(CatchTest, ABallTakenAwayBeforeThreeSecondsIsNot) {
    GameObject* ball = MakeBall("Ball", {0.0f, 0.5f}, "Untagged", 1.0f);
    world.Step(1.5);
    // The count is a little over a second old here. Gravity and speed are cleared as well as the
    // position, or the ball would fall back onto the hand and start a new count within the 4 s
    // that follow.
    ball->transform()->setPosition({0.0f, 3.0f, 0.0f});
    ball->GetComponent<Rigidbody2D>()->setGravityScale(0.0f);
    ball->GetComponent<Rigidbody2D>()->setVelocity({0.0f, 0.0f});
    world.Step(4.0);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(hand->countTween.IsActive());
}

// The handlers are called directly to get exact times: enters at 0 and 1.0 s, an exit at 1.5 s.
// The exit stops the count due at 4.0 s, and the one due at 3.0 s goes on.
TEST_F(CatchTest, AnEndKillsOnlyTheLaterOfTwoOverlappingContacts) {
    const Collision2D contact{};
    hand->OnCollisionEnter2D(contact);
    world.Step(1.0);
    hand->OnCollisionEnter2D(contact);
    world.Step(0.5);
    hand->OnCollisionExit2D(contact);
    world.Step(1.4);
    EXPECT_EQ(done, 0);
    world.Step(0.2);
    EXPECT_EQ(done, 1) << "the first call still ends 3 s after its start";
    // This runs to 6.1 s, well past the 4.0 s at which the second count would have ended had it
    // survived.
    world.Step(3.0);
    EXPECT_EQ(done, 1);
}

TEST_F(BehaviourTest, RopeAndBowStringFollowTheirEnds) {
    GameObject* anchor = GameObject::Create("Anchor");
    anchor->transform()->setPosition({-1.0f, 2.0f, 0.0f});
    GameObject* weight = GameObject::Create("Weight");
    weight->AddComponent<LineRenderer>();
    auto* rope = weight->AddComponent<Level25Rope>();
    rope->anchorPoint = anchor->transform();

    GameObject* arrow = GameObject::Create("Arrow");
    GameObject* string = GameObject::Create("String");
    auto* bowLine = string->AddComponent<LineRenderer>();
    // The bow line needs both points before the frames run: point 0 is set here and must be left
    // alone, point 1 is for Level26Bow to write.
    bowLine->setPositionCount(2);
    bowLine->SetPosition(0, {0.0f, 1.0f, 0.0f});
    string->AddComponent<Level26Bow>()->bowTransform = arrow->transform();

    weight->transform()->setPosition({1.0f, -1.0f, 0.0f});
    arrow->transform()->setPosition({0.5f, -0.5f, 0.0f});
    world.StepFrames(2);
    LineRenderer* ropeLine = weight->GetComponent<LineRenderer>();
    EXPECT_EQ(ropeLine->GetPosition(0), (Vector3{-1.0f, 2.0f, 0.0f}));
    EXPECT_EQ(ropeLine->GetPosition(1), (Vector3{1.0f, -1.0f, 0.0f}));
    EXPECT_EQ(bowLine->GetPosition(0), (Vector3{0.0f, 1.0f, 0.0f})) << "point 0 is authored";
    EXPECT_EQ(bowLine->GetPosition(1), (Vector3{0.5f, -0.5f, 0.0f}));

    // The ends move again after the first frames, and a single frame has to bring the lines along.
    // Points written only at the start would fail here.
    weight->transform()->setPosition({2.0f, 0.0f, 0.0f});
    arrow->transform()->setPosition({0.0f, -1.5f, 0.0f});
    world.StepFrames(1);
    EXPECT_EQ(ropeLine->GetPosition(1), (Vector3{2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(bowLine->GetPosition(1), (Vector3{0.0f, -1.5f, 0.0f}));
}

// A bow at the origin: the arrow hangs on a spring from the bow's anchor, is pulled with a free
// drag, and is shot when released below the green line at y -1.
class ArrowTest : public BehaviourTest {
  protected:
    ArrowTest() {
        // The nesting Level, Field, Arrow matters: Neo is handed to the arrow's grandparent, which
        // is Level.
        GameObject* level = GameObject::Create("Level");
        GameObject* field = GameObject::Create("Field", level->transform());
        GameObject* bow = GameObject::Create("Bow", field->transform());
        bow->AddComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Static);
        line = GameObject::Create("GreenLine", field->transform());
        line->transform()->setPosition({0.0f, -1.0f, 0.0f});

        arrowObject = GameObject::Create("Arrow", field->transform());
        arrowObject->transform()->setPosition({0.0f, 0.0f, 0.0f});
        auto* body = arrowObject->AddComponent<Rigidbody2D>();
        body->setGravityScale(0.0f);
        body->setFreezeRotation(true);
        arrowObject->AddComponent<BoxCollider2D>()->setSize({0.3f, 1.0f});
        // Rest length 0 pulls the arrow right back to the bow's anchor, and damping ratio 1 is
        // critical damping, so it settles without swinging.
        auto* spring = arrowObject->AddComponent<SpringJoint2D>();
        spring->setConnectedBody(bow->GetComponent<Rigidbody2D>());
        spring->setDistance(0.0f);
        spring->setFrequency(3.0f);
        spring->setDampingRatio(1.0f);
        arrowObject->AddComponent<TargetJoint2D>();
        auto* drag = arrowObject->AddComponent<DraggableObjectNoReback>();
        // While the arrow is held, the drag works against the spring, so it needs enough force to
        // bring the arrow close to the pointer.
        drag->maxForce = 500.0f;
        drag->frequency = 5.0f;
        GameObject* tail = GameObject::Create("Tail", arrowObject->transform());
        // The detect point sits half a unit below the arrow's centre. A pull to -0.2 puts it near
        // -0.7, above the line at -1, and a pull to -1.2 puts it near -1.7, below the line.
        tail->transform()->setLocalPosition({0.0f, -0.5f, 0.0f});
        neo = GameObject::Create("Neo", arrowObject->transform());
        neo->transform()->setLocalPosition({0.0f, 0.5f, 0.0f});

        arrow = arrowObject->AddComponent<Level26Arrow>();
        arrow->greenLine = line->transform();
        arrow->detect = tail->transform();
        arrow->neo = neo->transform();
        arrow->OnDone.AddListener([this] { ++shots; });
        world.StepFrames(2);
    }
    /// Press on the arrow, pull it down to `y`, hold a moment and let go.
    void PullTo(float y) {
        Press({0.0f, 0.0f});
        // One frame for each of 20 small moves, 0.06 units each for a pull to -1.2, so that the
        // arrow is drawn along and not jerked.
        for (int i = 1; i <= 20; ++i) MoveTo({0.0f, y * static_cast<float>(i) / 20.0f});
        // The arrow follows through a joint and lags behind the pointer; the pause lets it settle
        // before the release decides on the shot.
        world.Step(0.5);
        Release();
    }
    GameObject* line = nullptr;
    GameObject* arrowObject = nullptr;
    GameObject* neo = nullptr;
    Level26Arrow* arrow = nullptr;
    int shots = 0;
};

TEST_F(ArrowTest, ReleasedAboveTheGreenLineItSpringsBackAndCanBePulledAgain) {
    PullTo(-0.2f);
    EXPECT_EQ(shots, 0);
    EXPECT_TRUE(arrow->springJoint->enabled());
    world.Step(1.5);
    EXPECT_NEAR(arrowObject->transform()->position().y, 0.0f, 0.1f) << "the spring pulls it back";

    // The second pull presses at the origin again, which works only because the arrow has returned
    // there under the pointer.
    PullTo(-1.2f);
    EXPECT_EQ(shots, 1);
    // The spring has to be off after the shot, or it would drag the arrow back to the bow.
    EXPECT_FALSE(arrow->springJoint->enabled());
    EXPECT_GT(arrow->rigid->velocity().y, 5.0f) << "shot up by the impulse";
}

TEST_F(ArrowTest, NeoLeavesTheShotArrowOnceHighEnough) {
    PullTo(-1.2f);
    ASSERT_EQ(shots, 1);
    Transform* grandparent = arrowObject->transform()->parent()->parent();
    world.StepFrames(1);
    // How high Neo is one frame after the shot depends on the arrow's speed, so the parent is
    // checked only while Neo is still below the release height.
    if (neo->transform()->position().y < Level26Arrow::kNeoReleaseY) {
        EXPECT_EQ(neo->transform()->parent(), arrowObject->transform());
    }
    world.Step(0.5);
    EXPECT_EQ(neo->transform()->parent(), grandparent);
    const float left = neo->transform()->position().y;
    world.Step(0.3);
    EXPECT_FLOAT_EQ(neo->transform()->position().y, left) << "it no longer rides on the arrow";
}

TEST_F(BehaviourTest, PushMovesToTheDestinationAfterOneSecondThenIsDone) {
    GameObject* parent = GameObject::Create("Panel");
    // The panel is away from the origin so that local and world places differ: the target is at
    // local (0, -2) but world (1, -1), and the box must end at the local one.
    parent->transform()->setPosition({1.0f, 1.0f, 0.0f});
    GameObject* target = GameObject::Create("Target", parent->transform());
    target->transform()->setLocalPosition({0.0f, -2.0f, 0.0f});
    GameObject* box = GameObject::Create("Box", parent->transform());
    auto* push = box->AddComponent<Level27Push>();
    push->rectTransform = target->transform();
    int done = 0;
    push->OnDone.AddListener([&done] { ++done; });

    push->Active();
    world.Step(0.95);
    EXPECT_EQ(box->transform()->localPosition(), (Vector3{0.0f, 0.0f, 0.0f}));
    // At 1.25 s the box is on its way, and at 1.55 s it has arrived. OnDone must come with the
    // arrival, not with the start of the move.
    world.Step(0.3);
    EXPECT_LT(box->transform()->localPosition().y, 0.0f);
    EXPECT_EQ(done, 0);
    world.Step(0.3);
    EXPECT_NEAR(box->transform()->localPosition().y, -2.0f, 1e-5f);
    EXPECT_EQ(done, 1);
}

class WaterDetectTest : public BehaviourTest {
  protected:
    WaterDetectTest() {
        GameObject* drain = MakeBox("Drain", {0.0f, 0.0f}, {1.0f, 1.0f}, true);
        detector = drain->AddComponent<Level29Detect>();
        plug = GameObject::Create("Plug");
        // The plug starts hidden and the guide line starts shown, so that the chain's change to
        // each can be seen.
        plug->SetActive(false);
        detector->transform2 = plug->transform();
        detector->OnDone.AddListener([this] { ++done; });
        guideLine->setEnabled(true);
    }
    Level29Detect* detector = nullptr;
    GameObject* plug = nullptr;
    int done = 0;
};

// The checks fall at 1.0 s (key shrinking), 1.6 s (key and guide line gone, plug shown at full
// size), 3.6 s (plug shrinking) and 5.6 s (done).
TEST_F(WaterDetectTest, TheChainRunsFromArrivalToDone) {
    GameObject* key = MakeBall("Key", {0.0f, 0.0f}, "Detector");
    world.Step(1.0);
    const float scale = key->transform()->localScale().x;
    EXPECT_GT(scale, 0.0f);
    EXPECT_LT(scale, 1.0f);
    EXPECT_TRUE(key->activeSelf());
    world.Step(0.6);
    EXPECT_FALSE(key->activeSelf());
    EXPECT_FALSE(guideLine->enabled());
    EXPECT_TRUE(plug->activeSelf());
    EXPECT_FLOAT_EQ(plug->transform()->localScale().x, 1.0f);

    world.Step(2.0);
    EXPECT_LT(plug->transform()->localScale().x, 1.0f) << "the plug shrinks from 3.5 s";
    EXPECT_EQ(done, 0);
    world.Step(2.0);
    EXPECT_EQ(done, 1);
}

TEST_F(WaterDetectTest, EachDetectorRunsItsOwnChainAndOthersAreIgnored) {
    MakeBall("Stone", {0.0f, 0.0f}, "Draggable");
    world.Step(0.5);
    MakeBall("KeyA", {-0.2f, 0.0f}, "Detector");
    world.Step(1.0);
    // KeyB arrives 1.0 s into KeyA's chain, so the two overlap. A count of 2 shows that the second
    // arrival neither restarts nor replaces the first, and that the stone adds nothing.
    MakeBall("KeyB", {0.2f, 0.0f}, "Detector");
    world.Step(8.0);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(world.Find("Stone")->activeSelf());
}

}  // namespace
}  // namespace tug::testing
