// Sticking and breakable joints on real bodies in a headless world with the fixed-step clock:
// a ball with a Stick flies into holders that carry a Stickable, is carried by the holder's
// joint into trigger zones, and planks hang on joints that break.
#include <gtest/gtest.h>

#include <string>

#include "effects/pooling/effect.h"
#include "effects/pooling/pool_manager.h"
#include "effects/pooling/register_pooling_types.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/os/os.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/register_render_types.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/world_test.h"
#include "engine/tween/tween_system.h"
#include "game/setting_data.h"
#include "mechanics/stick/fixed_stick.h"
#include "mechanics/stick/stick.h"
#include "mechanics/stick/stick_types.h"
#include "mechanics/stick/stickable.h"

namespace tug {
namespace {

// Fixture for the stick tests. Objects are built from JSON as the game's data would build them,
// then moved by setting body velocities and stepping the world. Distances in the tests are
// therefore speed times time, and positions are chosen so that contacts fall inside a given Step.
class StickWorldTest : public WorldTest {
  protected:
    void SetUp() override {
        // The templates name their components by type string, so the types are registered before
        // the first template is loaded or parsed.
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterPoolingTypes();
        RegisterStickTypes();
        world.AddSystem<TweenSystem>();
        world.AddSystem<Physics2DSystem>();
        // Without gravity a ball keeps the velocity it was given and a released one drifts in a
        // straight line. FixedStickTest turns gravity back on after this call.
        Physics2D::setGravity({0.0f, 0.0f});
        Instantiate(*Template::Load("pools/PoolManager"));
        // FixedStickTest counts the children of this manager to see how many effects were shown.
        Instantiate(*Template::Load("effects/EffectManager"));
    }
    // The settings are static and one test below replaces them; without the reset its switched-off
    // vibration would reach the tests that follow.
    void TearDown() override { SettingData::ResetState(); }

    GameObject* Build(const std::string& json) {
        templates_.push_back(Template::Parse(json, "fixture"));
        return Instantiate(*templates_.back());
    }

    /// A kinematic holder at `x` whose fixed joint, authored off, holds what sticks to it.
    Stickable* Holder(float x, int id, float height = 0.4f) {
        // The box is centred on y = 0, so its top is at height / 2: 0.2 by default. Being
        // kinematic, the holder is not pushed by the ball that hits it and keeps exactly the
        // velocity Carry sets.
        GameObject* go = Build(R"({"name": "Holder", "transform": {"position": [)" +
                               std::to_string(x) + R"(, 0]}, "components": [
            {"type": "Rigidbody2D", "bodyType": "Kinematic"},
            {"type": "BoxCollider2D", "size": [1, )" +
                               std::to_string(height) + R"(]},
            {"type": "FixedJoint2D", "enabled": false},
            {"type": "Stickable", "Id": )" +
                               std::to_string(id) + "}]}");
        auto* stickable = go->GetComponent<Stickable>();
        // One counter serves all the holders of a test, so an unwanted stick on a second holder
        // shows up in it too.
        stickable->OnStick.AddListener([this] { ++sticks; });
        return stickable;
    }
    /// A ball with a Stick flying straight down onto x from 1.5 m above the holders.
    Stick* Ball(float x, int connectedId) {
        GameObject* go = Build(R"({"name": "Ball", "transform": {"position": [)" +
                               std::to_string(x) + R"(, 1.5]}, "components": [
            {"type": "Rigidbody2D"},
            {"type": "CircleCollider2D", "radius": 0.2},
            {"type": "Stick", "ConnectedId": )" +
                               std::to_string(connectedId) + "}]}");
        // From 1.5, a ball of radius 0.2 has 1.1 to go to a holder whose top is at 0.2. At speed 6
        // that takes about 0.18 s, well inside the Step(0.5) the tests use.
        go->GetComponent<Rigidbody2D>()->setVelocity({0.0f, -6.0f});
        return go->GetComponent<Stick>();
    }
    GameObject* Zone(const char* tag, Vector2 at) {
        // The zone is a trigger, so balls pass through it. It is 1 wide and 3 high, reaching 0.5
        // to each side of `at` and 1.5 above and below.
        GameObject* go = Build(std::string(R"({"name": "Zone", "tag": ")") + tag +
                               R"(", "transform": {"position": [)" + std::to_string(at.x) + ", " +
                               std::to_string(at.y) + R"(]}, "components": [
            {"type": "BoxCollider2D", "isTrigger": true, "size": [1, 3]}]})");
        return go;
    }

    // Returns one joint of the object, which is enough for a Holder as it carries a single one.
    // The tray with two joints is queried by concrete joint type instead.
    static Joint2D* JointOf(Stickable* s) { return s->GetComponent<Joint2D>(); }
    static Rigidbody2D* BodyOf(Component* c) { return c->GetComponent<Rigidbody2D>(); }
    /// Slides the holder sideways at `speed` for `seconds`; what it holds comes along.
    void Carry(Stickable* holder, float speed, double seconds) {
        // The distance is speed times seconds, so Carry(holder, 2, 0.5) moves the holder by 1. The
        // stop afterwards keeps later steps from moving it further.
        BodyOf(holder)->setVelocity({speed, 0.0f});
        world.Step(seconds);
        BodyOf(holder)->setVelocity({0.0f, 0.0f});
    }

    int sticks = 0;
    std::vector<std::shared_ptr<const Template>> templates_;
};

// ---- Stick and Stickable ----

struct IdCase {
    // A connectedId of -1 accepts any Id, but the reverse does not hold: a Stick asking for 3
    // refuses a holder whose Id is -1.
    int connectedId;
    int id;
    bool sticks;
};

class StickIdTest : public StickWorldTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(StickIdTest, AFirstTouchSticksOnlyWhenTheIdsMatch) {
    Stickable* holder = Holder(0.0f, GetParam().id);
    Stick* ball = Ball(0.0f, GetParam().connectedId);
    // One frame covers only a small part of the 1.1 gap, so the joint is checked while the ball is
    // still in flight.
    world.StepFrames(1);
    EXPECT_FALSE(JointOf(holder)->enabled()) << "the joint waits for something to stick";

    world.Step(0.5);
    Joint2D* joint = JointOf(holder);
    if (GetParam().sticks) {
        EXPECT_EQ(sticks, 1);
        EXPECT_EQ(ball->Stickable.get(), holder);
        EXPECT_TRUE(joint->enabled());
        EXPECT_TRUE(joint->hasJoint());
        EXPECT_EQ(joint->connectedBody(), BodyOf(ball));
        // Held: the ball comes along when the holder moves.
        const float before = ball->transform()->position().x;
        // 2 per second for 0.5 s moves the holder by 1.0. The margin of 0.1 leaves room for the
        // joint's give and for whole physics steps.
        Carry(holder, 2.0f, 0.5);
        EXPECT_NEAR(ball->transform()->position().x - before, 1.0f, 0.1f);
    } else {
        EXPECT_EQ(sticks, 0);
        EXPECT_FALSE(ball->Stickable);
        EXPECT_FALSE(joint->enabled());
        EXPECT_EQ(joint->connectedBody(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, StickIdTest,
                         ::testing::Values(IdCase{-1, -1, true}, IdCase{-1, 5, true},
                                           IdCase{3, 3, true}, IdCase{3, -1, false},
                                           IdCase{3, 4, false}),
                         [](const ::testing::TestParamInfo<IdCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so a minus sign cannot appear. Case {3, -1} becomes
                             // "Connected3IdAny".
                             auto text = [](int v) { return v < 0 ? "Any" : std::to_string(v); };
                             return "Connected" + text(param.param.connectedId) + "Id" +
                                    text(param.param.id);
                         });

TEST_F(StickWorldTest, TheLastStickToTouchAHolderIsTheOneItsJointHolds) {
    Stickable* holder = Holder(0.0f, -1);
    // On a holder reaching from -0.5 to 0.5, the balls at -0.3 and 0.3 leave a gap of 0.2 between
    // them. Each one therefore touches the holder and not the other ball.
    Stick* first = Ball(-0.3f, -1);
    world.Step(0.5);
    ASSERT_EQ(JointOf(holder)->connectedBody(), BodyOf(first));

    Stick* second = Ball(0.3f, -1);
    world.Step(0.5);
    EXPECT_EQ(sticks, 2);
    // A holder has one joint, so the second stick replaces the connected body. The first Stick is
    // not told, which is why its own reference still points at the holder below.
    EXPECT_EQ(JointOf(holder)->connectedBody(), BodyOf(second));
    EXPECT_TRUE(JointOf(holder)->hasJoint());
    // Both Sticks still count themselves as holding it.
    EXPECT_EQ(first->Stickable.get(), holder);
    EXPECT_EQ(second->Stickable.get(), holder);
}

TEST_F(StickWorldTest, AStickHoldingOneHolderIgnoresTouchesOfAnother) {
    Stickable* near = Holder(0.0f, -1);
    Stickable* far = Holder(1.4f, -1, 1.4f);  // taller: the carried ball runs into its side
    Stick* ball = Ball(0.0f, -1);
    world.Step(0.5);
    ASSERT_EQ(ball->Stickable.get(), near);

    // The held ball rests at about y = 0.4 with its right edge at 0.2, and the far holder's side
    // stands at x = 0.9 up to y = 0.7. They meet after 0.7, about 0.35 s into a move of 1.2. The
    // ids would match, so only the existing hold prevents a second stick.
    Carry(near, 2.0f, 0.6);  // the ball is pushed into the second holder on the way
    EXPECT_EQ(sticks, 1);
    EXPECT_EQ(ball->Stickable.get(), near);
    EXPECT_FALSE(JointOf(far)->enabled());
}

TEST_F(StickWorldTest, ADraggedHolderSticksWithItsOwnJointNotTheDragJoint) {
    // A holder the finger can drag: its TargetJoint2D comes first on the object.
    GameObject* go = Build(R"({"name": "Tray", "components": [
        {"type": "Rigidbody2D", "gravityScale": 0},
        {"type": "BoxCollider2D", "size": [1, 0.4]},
        {"type": "TargetJoint2D"},
        {"type": "HingeJoint2D", "enabled": false},
        {"type": "Stickable"}]})");
    auto* holder = go->GetComponent<Stickable>();
    auto* drag = go->GetComponent<TargetJoint2D>();
    auto* hinge = go->GetComponent<HingeJoint2D>();
    // TargetJoint2D is also a Joint2D and is listed first, so taking the first joint found would
    // pick the drag joint. The Stickable has to pass over it.
    EXPECT_EQ(holder->joint2D.get(), hinge);

    Stick* ball = Ball(0.0f, -1);
    world.Step(0.5);
    ASSERT_EQ(ball->Stickable.get(), holder);
    EXPECT_TRUE(hinge->enabled());
    EXPECT_EQ(hinge->connectedBody(), BodyOf(ball));
    EXPECT_EQ(drag->connectedBody(), nullptr) << "the drag joint is left alone";
}

TEST_F(StickWorldTest, ADetectorZoneReleasesTheHeldObjectWhichCanStickAgain) {
    Stickable* holder = Holder(0.0f, -1);
    Stick* ball = Ball(0.0f, -1);
    Zone("Untagged", {1.5f, 0.0f});
    Zone("Detector", {3.0f, 0.0f});
    world.Step(0.5);
    ASSERT_EQ(ball->Stickable.get(), holder);

    // The move is 1.6, which puts the ball inside the untagged zone (1 to 2) with its right edge
    // at 1.8, short of the detector's edge at 2.5.
    Carry(holder, 2.0f, 0.8);  // through the untagged zone: nothing happens
    EXPECT_EQ(ball->Stickable.get(), holder);
    EXPECT_TRUE(JointOf(holder)->enabled());

    // Another 1.0 takes the ball's right edge from 1.8 past 2.5 after about 0.35 s, so the release
    // happens while the holder is still moving.
    Carry(holder, 2.0f, 0.5);  // into the detector
    EXPECT_FALSE(ball->Stickable);
    EXPECT_FALSE(JointOf(holder)->enabled());
    EXPECT_FALSE(JointOf(holder)->hasJoint());
    EXPECT_FALSE(holder->enabled()) << "Destick switches the Stickable off";

    // Let go: the ball drifts; thrown back at the holder it sticks again, joint on again.
    BodyOf(holder)->setPosition({0.0f, 0.0f});
    // Nothing here switches the Stickable back on: it was left disabled by the release, and the
    // second stick has to work from that state, turning the joint on again.
    BodyOf(ball)->setPosition({0.0f, 1.5f});
    BodyOf(ball)->setVelocity({0.0f, -6.0f});
    world.Step(0.5);
    EXPECT_EQ(sticks, 2);
    EXPECT_EQ(ball->Stickable.get(), holder);
    EXPECT_TRUE(JointOf(holder)->enabled());
    EXPECT_TRUE(JointOf(holder)->hasJoint());
}

TEST_F(StickWorldTest, ADetectorZoneChangesNothingForAStickHoldingNothing) {
    Stickable* holder = Holder(3.0f, -1);
    Stick* ball = Ball(0.0f, -1);
    // Slowed to 2, the ball goes from y = 1.5 to about -0.5 in the second that follows. It stays
    // in the zone and far from the holder, which begins at x = 2.5, so the detector meets a Stick
    // with nothing to release.
    BodyOf(ball)->setVelocity({0.0f, -2.0f});
    Zone("Detector", {0.0f, 0.0f});
    world.Step(1.0);
    EXPECT_FALSE(ball->Stickable);
    EXPECT_TRUE(holder->enabled());
    EXPECT_FALSE(JointOf(holder)->enabled());
    EXPECT_EQ(sticks, 0);
}

// ---- FixedStick ----

class FixedStickTest : public StickWorldTest {
  protected:
    void SetUp() override {
        StickWorldTest::SetUp();
        // Has to follow the base SetUp, which sets gravity to zero. These tests need the plank's
        // weight to load its joints.
        Physics2D::setGravity({0.0f, -9.81f});
    }
    /// A 1 kg plank hung on `joints` fixed joints to the world with break force `limit` (N);
    /// its OnBreak is bound in data to its own SetNoneMask.
    FixedStick* Plank(int joints, float limit) {
        std::string components = R"([
            {"type": "SpriteRenderer", "maskInteraction": "VisibleInsideMask"},
            {"type": "Rigidbody2D", "mass": 1},
            {"type": "BoxCollider2D", "size": [1, 0.2]})";
        // The first joint sits near the left end and a second one near the right, so two joints
        // share the load.
        for (int i = 0; i < joints; ++i) {
            components += R"(, {"type": "FixedJoint2D", "anchor": [)" +
                          std::to_string(i == 0 ? -0.4 : 0.4) + R"(, 0], "breakForce": )" +
                          std::to_string(limit) + "}";
        }
        components += R"(, {"type": "FixedStick", "OnBreak": [
            {"path": ".", "component": "FixedStick", "method": "SetNoneMask"}]}])";
        GameObject* go = Build(R"({"name": "Plank", "transform": {"position": [1, 2]},
                                  "components": )" +
                               components + "}");
        auto* fixed = go->GetComponent<FixedStick>();
        // This listener is added next to the call bound in data, so one break both raises the
        // counter and runs SetNoneMask.
        fixed->OnBreak.AddListener([this] { ++breaks; });
        return fixed;
    }
    int EffectsShown() const {
        return static_cast<int>(EffectManager::Get()->transform()->childCount());
    }

    // Stands in for the system during the test and records vibration requests, so they can be
    // counted without a device.
    ScopedTestOs os;
    int breaks = 0;
};

TEST_F(FixedStickTest, EachBrokenJointRaisesOnBreakOnceAndVibratesAtTheObject) {
    // Shared by two joints the weight puts about 4.9 N on each, more than the limit of 2 N. Once
    // one has gone the other carries more still, so both break.
    FixedStick* plank = Plank(2, 2.0f);  // the plank's weight is 9.81 N
    world.Step(1.0);
    EXPECT_EQ(breaks, 2) << "one per joint";
    EXPECT_EQ(os.vibration().requests().size(), 2u);
    for (const auto& request : os.vibration().requests()) EXPECT_EQ(request.milliseconds, 20);
    ASSERT_EQ(EffectsShown(), 2);
    // Where the plank was when its joints went (it has fallen only a little since).
    const Vector3 effect = EffectManager::Get()->transform()->GetChild(0)->position();
    // In free fall 0.05 takes about 0.1 s, while the plank drops several metres within the second
    // stepped. The tight margin thus shows that the effect was placed at the moment of the break
    // and did not follow the plank.
    EXPECT_NEAR(effect.x, 1.0f, 0.05f);
    EXPECT_NEAR(effect.y, 2.0f, 0.05f);
    EXPECT_EQ(plank->GetComponent<SpriteRenderer>()->maskInteraction, SpriteMaskInteraction::None)
        << "OnBreak's call from data ran";

    world.Step(1.0);
    EXPECT_EQ(breaks, 2) << "a broken joint is gone; it breaks only once";
    EXPECT_TRUE(plank->gameObject()->GetComponents<Joint2D>().empty());
}

TEST_F(FixedStickTest, AJointThatHoldsRaisesNothing) {
    // A limit of 100 N is about ten times the weight, so the joint holds. The mask must then keep
    // its authored value, as SetNoneMask runs only through OnBreak.
    FixedStick* plank = Plank(1, 100.0f);
    world.Step(1.0);
    EXPECT_EQ(breaks, 0);
    EXPECT_TRUE(os.vibration().requests().empty());
    EXPECT_EQ(plank->GetComponent<SpriteRenderer>()->maskInteraction,
              SpriteMaskInteraction::VisibleInsideMask);
}

TEST_F(FixedStickTest, WithVibrationSwitchedOffABreakStillRaisesOnBreakWithoutVibrating) {
    // Starting from the defaults leaves vibration as the one setting changed, so the missing
    // request can be put down to it alone.
    SettingData::Data = SettingDictionary::Defaults();
    SettingData::Data->Set(SETTING::VIBRATE, false);
    Plank(1, 2.0f);
    world.Step(1.0);
    EXPECT_EQ(breaks, 1);
    EXPECT_TRUE(os.vibration().requests().empty());
    EXPECT_EQ(EffectsShown(), 1) << "the effect still shows";
}

}  // namespace
}  // namespace tug
