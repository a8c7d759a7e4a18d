// PhysicsScene2D on its own: buffered contacts, joint breaks, handles and queries.
#include "engine/physics/physics_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tug {
namespace {

// Fifty steps make one second, so Run(100) covers two seconds of simulated time.
constexpr float kDt = 0.02f;

// Tests hand its address to a fixture and get it back through ownerA and ownerB, so an Owner must
// still exist when events naming it are read.
struct Owner {
    std::string name;
};

class SceneTest : public ::testing::Test {
  protected:
    // `half` holds half extents: {0.5, 0.5} gives a 1 m by 1 m box, which at density 1 weighs 1 kg
    // when dynamic. Only the body handle is returned; a test that compares fixtures must pass
    // `fixtureOut`.
    BodyHandle2D AddBox(b2BodyType type, Vector2 at, Vector2 half, Owner* owner,
                        bool sensor = false, FixtureHandle2D* fixtureOut = nullptr) {
        b2BodyDef def;
        def.type = type;
        def.position = ToB2(at);
        BodyHandle2D body = scene.CreateBody(def);
        b2PolygonShape shape;
        shape.SetAsBox(half.x, half.y);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1.0f;
        fixture.isSensor = sensor;
        FixtureHandle2D f = scene.CreateFixture(body, fixture, {owner});
        if (fixtureOut != nullptr) *fixtureOut = f;
        return body;
    }
    // Stepping does not empty the event buffers, so contacts from all these steps pile up until
    // Drain or ClearEvents.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) scene.Step(kDt);
    }
    // "begin:a/b" or "end:a/b" for every buffered event, names ordered so pairs read the same.
    std::vector<std::string> Drain() {
        std::vector<std::string> out;
        for (const ContactEvent2D& e : scene.contactEvents()) {
            auto* a = e.ownerA.as<Owner>();
            auto* b = e.ownerB.as<Owner>();
            std::string na = a != nullptr ? a->name : "?";
            std::string nb = b != nullptr ? b->name : "?";
            // Which fixture becomes A is the physics engine's choice, so without this swap the
            // same pair could read as "box/ground" or "ground/box".
            if (nb < na) std::swap(na, nb);
            out.push_back((e.kind == ContactEvent2D::Kind::Begin ? "begin:" : "end:") + na + "/" +
                          nb);
        }
        // Emptying here means the next call returns only what happened since this one.
        scene.ClearEvents();
        return out;
    }

    PhysicsScene2D scene;
    Owner ground{"ground"};
    Owner box{"box"};
};

TEST_F(SceneTest, DefaultsMatchTheEngineSettings) {
    EXPECT_FLOAT_EQ(scene.gravity().y, -9.81f);
    EXPECT_EQ(PhysicsScene2D::kVelocityIterations, 8);
    EXPECT_EQ(PhysicsScene2D::kPositionIterations, 3);
    // The scene owns a ground body from the start; the joint tests attach their joints to it.
    EXPECT_NE(scene.GetBody(scene.groundBody()), nullptr);
}

TEST_F(SceneTest, ContactIsBufferedOnceWithItsFirstPointAndNormal) {
    FixtureHandle2D groundFixture;
    FixtureHandle2D boxFixture;
    // The centre at -0.5 with a half height of 0.5 puts the ground's surface at y = 0, where the
    // contact point is expected below.
    AddBox(b2_staticBody, {0, -0.5f}, {5, 0.5f}, &ground, false, &groundFixture);
    AddBox(b2_dynamicBody, {1, 1.0f}, {0.5f, 0.5f}, &box, false, &boxFixture);

    Run(100);  // falls 0.5 m and rests
    const auto& events = scene.contactEvents();
    // The box lands after about 0.32 s, some 16 steps, and rests for the others. One event in
    // total shows that a lasting touch is reported once, not on each step.
    ASSERT_EQ(events.size(), 1u);
    const ContactEvent2D& e = events[0];
    EXPECT_EQ(e.kind, ContactEvent2D::Kind::Begin);
    EXPECT_FALSE(e.sensor);
    // A flat landing may give one or two points, so the count is checked before points[0] is read.
    ASSERT_GE(e.pointCount, 1);
    EXPECT_NEAR(e.points[0].y, 0.0f, 0.05f);
    // The touching points can lie at the box's bottom corners, x = 0.5 or 1.5, half a metre from
    // its centre; the extra 0.01 is slack.
    EXPECT_NEAR(e.points[0].x, 1.0f, 0.51f);
    // Normal from A to B: points up when the ground is A.
    bool groundIsA = e.fixtureA == groundFixture;
    // Without this check, a false groundIsA could also mean that neither side is the ground, and
    // the choices below would pick the wrong body.
    EXPECT_TRUE(groundIsA || e.fixtureB == groundFixture);
    EXPECT_NEAR(e.normal.y, groundIsA ? 1.0f : -1.0f, 1e-4f);
    // The box hit the ground moving down at about sqrt(2 g h).
    Vector2 boxVelocity = groundIsA ? e.velocityB : e.velocityA;
    // A fall of 0.5 m gives sqrt(2 * 9.81 * 0.5), about 3.1 m/s. The event must hold the speed
    // from before the impact is resolved, since a resting box would show about zero.
    EXPECT_LT(boxVelocity.y, -2.0f);
    EXPECT_EQ((groundIsA ? e.ownerB : e.ownerA).as<Owner>(), &box);

    scene.ClearEvents();
    Run(10);
    EXPECT_TRUE(scene.contactEvents().empty()) << "a resting contact does not begin again";
}

TEST_F(SceneTest, SensorOverlapsBeginAndEndInOrder) {
    // Two weightless boxes cross a sensor zone one after the other; both overlap it for a while.
    Owner zone{"zone"};
    Owner a{"a"};
    Owner b{"b"};
    AddBox(b2_staticBody, {0, 0}, {1, 1}, &zone, true);
    BodyHandle2D bodyA = AddBox(b2_dynamicBody, {-3.0f, 0}, {0.25f, 0.25f}, &a);
    BodyHandle2D bodyB = AddBox(b2_dynamicBody, {-4.0f, 0}, {0.25f, 0.25f}, &b);
    for (BodyHandle2D body : {bodyA, bodyB}) {
        // Without gravity both boxes stay at y = 0 and keep their 5 m/s. They are dynamic because
        // Box2D makes no contact between two bodies when neither is dynamic.
        scene.GetBody(body)->SetGravityScale(0.0f);
        scene.GetBody(body)->SetLinearVelocity({5, 0});
    }

    std::vector<std::string> seen;
    // The front edge of "a" starts at -2.75 and reaches the zone's edge at -1 after 1.75 / 5 =
    // 0.35 s; its rear edge leaves at x = 1 after 0.85 s. For "b", 1 m behind, the times are 0.55
    // s and 1.05 s. Both therefore overlap the zone between 0.55 s and 0.85 s, and 100 steps cover
    // it all.
    for (int i = 0; i < 100; ++i) {
        scene.Step(kDt);
        // The sensor flag is checked before Drain, which empties the buffer and keeps only names
        // and kinds.
        for (const ContactEvent2D& e : scene.contactEvents()) EXPECT_TRUE(e.sensor);
        for (auto& s : Drain()) seen.push_back(s);
    }
    // The boxes keep their 1 m gap and never touch each other: only the zone reports.
    EXPECT_EQ(seen, (std::vector<std::string>{"begin:a/zone", "begin:b/zone", "end:a/zone",
                                              "end:b/zone"}));
}

TEST_F(SceneTest, SameStepEventsComeOutInTheSameOrderEveryRun) {
    // Each call builds its own scene, bodies and owners, so the order of events may not depend on
    // anything left over from the previous run, such as where objects lie in memory.
    auto run = [] {
        PhysicsScene2D s;
        // The fixtures receive addresses of these elements, so the vector must be complete before
        // the first one is made and must not grow afterwards.
        std::vector<Owner> owners{{"floor"}, {"p0"}, {"p1"}, {"p2"}, {"p3"}};
        // A default b2BodyDef is static, which is what keeps the floor in place.
        b2BodyDef floorDef;
        BodyHandle2D floor = s.CreateBody(floorDef);
        b2PolygonShape floorShape;
        floorShape.SetAsBox(10, 0.5f);
        b2FixtureDef fd;
        fd.shape = &floorShape;
        s.CreateFixture(floor, fd, {&owners[0]});
        for (int i = 0; i < 4; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            // The circles stand at x = -2, -0.5, 1 and 2.5. With a radius of 0.4 they leave 0.7 m
            // between neighbours, so each one touches only the floor.
            def.position = {static_cast<float>(i) * 1.5f - 2.0f, 1.0f};  // all land together
            BodyHandle2D body = s.CreateBody(def);
            b2CircleShape circle;
            circle.m_radius = 0.4f;
            b2FixtureDef cd;
            cd.shape = &circle;
            cd.density = 1;
            s.CreateFixture(body, cd, {&owners[static_cast<std::size_t>(i) + 1]});
        }
        std::vector<std::string> order;
        for (int i = 0; i < 60; ++i) {
            s.Step(kDt);
            for (const ContactEvent2D& e : s.contactEvents()) {
                // The step number and the unsorted A/B names go into the text, so a change in
                // timing or in which side is A also fails the comparison. Drain would hide the
                // latter.
                order.push_back(std::to_string(i) + ":" + e.ownerA.as<Owner>()->name + "/" +
                                e.ownerB.as<Owner>()->name);
            }
            s.ClearEvents();
        }
        return order;
    };
    std::vector<std::string> first = run();
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(first, run());
}

TEST_F(SceneTest, DestroyingABodyEndsItsContactsAndDropsItsHandles) {
    FixtureHandle2D boxFixture;
    AddBox(b2_staticBody, {0, -0.5f}, {5, 0.5f}, &ground);
    // The box's underside sits exactly on the ground's surface, so the contact begins without a
    // fall.
    BodyHandle2D body = AddBox(b2_dynamicBody, {0, 0.5f}, {0.5f, 0.5f}, &box, false, &boxFixture);
    b2WeldJointDef weld;
    // The weld goes to the scene's own ground body, not to the box named "ground". Box2D by
    // default lets joined bodies pass through each other, so welding those two together would
    // suppress the contact this test needs.
    weld.Initialize(scene.GetBody(scene.groundBody()), scene.GetBody(body), {0, 0.5f});
    Owner jointOwner{"joint"};
    JointHandle2D joint = scene.CreateJoint(weld, {&jointOwner});
    Run(2);
    // This also empties the buffer, so the later Drain can only show what the destruction added.
    ASSERT_EQ(Drain(), (std::vector<std::string>{"begin:box/ground"}));

    // One call has to invalidate three kinds of handle, because Box2D destroys a body's fixtures
    // and joints along with it.
    scene.DestroyBody(body);
    EXPECT_EQ(scene.GetBody(body), nullptr);
    EXPECT_EQ(scene.GetFixture(boxFixture), nullptr);
    EXPECT_EQ(scene.GetJoint(joint), nullptr);
    EXPECT_EQ(scene.jointCount(), 0);
    // The end is buffered by DestroyBody itself: no step runs in between, and the owner's name is
    // still readable.
    EXPECT_EQ(Drain(), (std::vector<std::string>{"end:box/ground"}));

    // Reused slots get new generations: the old handles stay gone.
    FixtureHandle2D again;
    AddBox(b2_dynamicBody, {3, 3}, {0.5f, 0.5f}, &box, false, &again);
    // The same index proves that the slot was reused. An index alone would make the old handle
    // reach the new fixture, so the generation must tell them apart.
    EXPECT_EQ(again.index, boxFixture.index);
    EXPECT_EQ(scene.GetFixture(boxFixture), nullptr);
    EXPECT_NE(scene.GetFixture(again), nullptr);
}

TEST_F(SceneTest, BufferedOwnerReadsAsNoneOnceItsObjectDied) {
    // This liveness record is shared with the fixture's owner reference, so the test can declare
    // the object dead while `box` itself stays in memory.
    auto life = std::make_shared<ObjectControl>();
    AddBox(b2_staticBody, {0, -0.5f}, {5, 0.5f}, &ground);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // The circle's lowest point is at y = 0.1; falling that far takes about 0.14 s, well within
    // the 20 steps below.
    def.position = {0, 0.6f};
    BodyHandle2D body = scene.CreateBody(def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = 1;
    scene.CreateFixture(body, fd, {&box, life});
    Run(20);
    ASSERT_EQ(scene.contactEvents().size(), 1u);
    // The event is already buffered at this point, so liveness has to be looked up when the owner
    // is read, not when the contact is recorded.
    life->alive = false;
    const ContactEvent2D& e = scene.contactEvents()[0];
    // The two sides are equal only if exactly one owner is null, whichever of them became A.
    EXPECT_EQ(e.ownerA.get() == nullptr, e.ownerB.get() != nullptr) << "only the dead side is none";
}

// `name` becomes part of the test's name, so it must be unique and use only characters GoogleTest
// accepts there.
struct BreakCase {
    const char* name;
    float breakForce;
    float breakTorque;
    bool breaks;
};

// SceneTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class JointBreakTest : public SceneTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(JointBreakTest, BreaksOnceWhenTheReactionExceedsALimit) {
    // A 1 kg box hangs 1 m to the side of a weld point: about 9.81 N of force, 9.81 N m of torque.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = {1, 0};
    BodyHandle2D body = scene.CreateBody(def);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = 1.0f;
    scene.CreateFixture(body, fd);
    b2WeldJointDef weld;
    // The anchor is the origin while the box's centre is at x = 1, which gives the weight its 1 m
    // lever arm.
    weld.Initialize(scene.GetBody(scene.groundBody()), scene.GetBody(body), {0, 0});
    Owner owner{"weld"};
    JointHandle2D joint = scene.CreateJoint(weld, {&owner});
    scene.SetBreakLimits(joint, GetParam().breakForce, GetParam().breakTorque);

    // Events are cleared after each step and counted over all 50, so a joint reported again on a
    // later step would raise the count to 2.
    int breaks = 0;
    for (int i = 0; i < 50; ++i) {
        scene.Step(kDt);
        for (const JointBreakEvent2D& e : scene.jointBreakEvents()) {
            ++breaks;
            EXPECT_EQ(e.joint, joint);
            EXPECT_EQ(e.owner.as<Owner>(), &owner);
        }
        scene.ClearEvents();
    }
    EXPECT_EQ(breaks, GetParam().breaks ? 1 : 0);
    // A broken joint must also be gone from the scene, and an unbroken one must still resolve.
    EXPECT_EQ(scene.GetJoint(joint) == nullptr, GetParam().breaks);
    if (GetParam().breaks) {
        // One second of free fall is about 4.9 m, so -1 leaves ample room for the steps before the
        // break.
        EXPECT_LT(scene.GetBody(body)->GetPosition().y, -1.0f) << "the box falls once free";
    }
}

// The first two cases set one limit to 5, below the load of about 9.81, and leave the other off,
// so each limit is shown to break the joint alone. Limits of 20 hold, and negative ones count as
// no limit, not as one that any load exceeds.
INSTANTIATE_TEST_SUITE_P(
    Limits, JointBreakTest,
    ::testing::Values(BreakCase{"ForceBelowLoad", 5.0f, PhysicsScene2D::kNoBreak, true},
                      BreakCase{"TorqueBelowLoad", PhysicsScene2D::kNoBreak, 5.0f, true},
                      BreakCase{"BothAboveLoad", 20.0f, 20.0f, false},
                      BreakCase{"NoLimits", PhysicsScene2D::kNoBreak, PhysicsScene2D::kNoBreak,
                                false},
                      BreakCase{"NegativeMeansNever", -1.0f, -1.0f, false}),
    [](const ::testing::TestParamInfo<BreakCase>& param) { return std::string(param.param.name); });

TEST_F(SceneTest, ExplicitlyDestroyedBreakableJointIsNoLongerChecked) {
    BodyHandle2D body = AddBox(b2_dynamicBody, {1, 0}, {0.5f, 0.5f}, &box);
    b2WeldJointDef weld;
    weld.Initialize(scene.GetBody(scene.groundBody()), scene.GetBody(body), {0, 0});
    JointHandle2D joint = scene.CreateJoint(weld);
    // The box's weight is about 9.81 N, so a limit of 0.1 N would break the joint almost at once
    // if it were still being checked.
    scene.SetBreakLimits(joint, 0.1f, PhysicsScene2D::kNoBreak);
    scene.DestroyJoint(joint);
    Run(5);
    EXPECT_TRUE(scene.jointBreakEvents().empty());
}

TEST_F(SceneTest, TargetJointPullsABodyOntoItsTarget) {
    BodyHandle2D body = AddBox(b2_dynamicBody, {0, 0}, {0.5f, 0.5f}, &box);
    b2MouseJointDef def;
    def.bodyA = scene.GetBody(scene.groundBody());
    def.bodyB = scene.GetBody(body);
    def.target = {0, 0};  // the body's anchor is the point under the first target: its centre
    def.maxForce = 1000.0f;
    // Turns 5 Hz and a damping ratio of 0.7 into spring constants using the bodies' masses, so the
    // box must have its fixture before this call.
    b2LinearStiffness(def.stiffness, def.damping, 5.0f, 0.7f, def.bodyA, def.bodyB);
    JointHandle2D joint = scene.CreateJoint(def);
    // The cast is valid because the joint was made from a b2MouseJointDef. The target moves only
    // after creation, since the first target fixes the anchor on the body.
    static_cast<b2MouseJoint*>(scene.GetJoint(joint))->SetTarget({3, 2});
    Run(250);
    b2Vec2 p = scene.GetBody(body)->GetPosition();
    // The spring gives slightly under the weight: for 1 kg at 5 Hz the stiffness is about 987 N/m,
    // so the box hangs about 0.01 m low, inside the tolerance.
    EXPECT_NEAR(p.x, 3.0f, 0.05f);
    EXPECT_NEAR(p.y, 2.0f, 0.05f);
}

TEST_F(SceneTest, PointQueryReturnsEveryFixtureTopmostFirst) {
    Owner low{"low"};
    Owner high{"high"};
    Owner zone{"zone"};
    FixtureHandle2D lowF;
    FixtureHandle2D highF;
    FixtureHandle2D zoneF;
    // In x, low covers -1 to 1, high -0.5 to 1.5 and the zone -3 to 3, so the point at 0.2 lies in
    // all three.
    AddBox(b2_staticBody, {0, 0}, {1, 1}, &low, false, &lowF);
    AddBox(b2_staticBody, {0.5f, 0}, {1, 1}, &high, false, &highF);
    AddBox(b2_staticBody, {0, 0}, {3, 3}, &zone, true, &zoneF);

    std::vector<FixtureHandle2D> hits;
    scene.OverlapPointAll({0.2f, 0}, hits);
    EXPECT_EQ(hits, (std::vector<FixtureHandle2D>{zoneF, highF, lowF})) << "newest on top";

    // The caller's order wins: here the first-created fixture is on top.
    auto lowFirst = [&](FixtureHandle2D a, FixtureHandle2D b) {
        // A smaller rank means nearer the top; the comparator returns true when its first fixture
        // lies above its second.
        auto rank = [&](FixtureHandle2D f) { return f == lowF ? 0 : f == highF ? 1 : 2; };
        return rank(a) < rank(b);
    };
    EXPECT_EQ(scene.OverlapPoint({0.2f, 0}, lowFirst), lowF);
    // An empty comparator keeps the newest-first order. Without sensors the zone drops out, and
    // high is the newest one left.
    EXPECT_EQ(scene.OverlapPoint({0.2f, 0}, {}, {.includeSensors = false}), highF);
    // x = -0.8 is left of high's edge at -0.5, so only low remains.
    EXPECT_EQ(scene.OverlapPoint({-0.8f, 0}, {}, {.includeSensors = false}), lowF);
    EXPECT_TRUE(scene.OverlapPoint({10, 10}).isNone());
    EXPECT_EQ(scene.FixtureOwner(scene.OverlapPoint({2.5f, 2.5f})), &zone);
}

TEST_F(SceneTest, RaycastFindsTheNearestAndAllHitsInOrder) {
    Owner near{"near"};
    Owner far{"far"};
    Owner zone{"zone"};
    FixtureHandle2D nearF;
    FixtureHandle2D farF;
    FixtureHandle2D zoneF;
    // The far box is made first, so hits listed in creation order would fail the checks below.
    AddBox(b2_staticBody, {6, 0}, {0.5f, 0.5f}, &far, false, &farF);
    AddBox(b2_staticBody, {3, 0}, {0.5f, 0.5f}, &near, false, &nearF);
    AddBox(b2_staticBody, {4.5f, 0}, {0.25f, 2}, &zone, true, &zoneF);

    RayHit2D hit;
    // The direction has length 2, yet the distance must come out as 2.5, the near box's front
    // face, and not 1.25: it is measured in world units, not in multiples of the vector.
    ASSERT_TRUE(scene.Raycast({0, 0}, {2, 0}, 100.0f, hit));
    EXPECT_EQ(hit.fixture, nearF);
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-4f);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);

    std::vector<RayHit2D> all;
    scene.RaycastAll({0, 0}, {1, 0}, 100.0f, all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].fixture, nearF);
    EXPECT_EQ(all[1].fixture, zoneF);
    EXPECT_EQ(all[2].fixture, farF);
    // `all` still holds three hits from the previous call; a size of 2 afterwards shows that the
    // vector is emptied first.
    scene.RaycastAll({0, 0}, {1, 0}, 100.0f, all, {.includeSensors = false});
    EXPECT_EQ(all.size(), 2u);

    EXPECT_FALSE(scene.Raycast({0, 0}, {1, 0}, 2.0f, hit)) << "too short to reach";
    EXPECT_FALSE(scene.Raycast({0, 0}, {0, 0}, 10.0f, hit)) << "no direction";
    // The ray starts at the centre of the near box. Sensors are left out because the zone,
    // starting at x = 4.25, would otherwise be hit before the far box.
    ASSERT_TRUE(scene.Raycast({3, 0}, {1, 0}, 100.0f, hit, {.includeSensors = false}));
    EXPECT_EQ(hit.fixture, farF) << "a shape around the origin is not hit";
}

TEST_F(SceneTest, TakeEventsHandsOverTheBufferAndStartsAnEmptyOne) {
    AddBox(b2_staticBody, {0, -0.5f}, {5, 0.5f}, &ground);
    BodyHandle2D body = AddBox(b2_dynamicBody, {0, 0.5f}, {0.5f, 0.5f}, &box);
    Run(2);
    std::vector<ContactEvent2D> taken;
    std::vector<JointBreakEvent2D> breaks;
    scene.TakeEvents(taken, breaks);
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_TRUE(scene.contactEvents().empty());
    // A destruction while the taken events are delivered lands in the new buffer.
    scene.DestroyBody(body);
    // The taken vector is independent of the scene, so a caller can loop over it while destroying
    // bodies.
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_EQ(scene.contactEvents().size(), 1u);
    EXPECT_EQ(scene.contactEvents()[0].kind, ContactEvent2D::Kind::End);
}

// A level played after others must move exactly as when it is played first: once only the
// ground is left, the scene starts a new world, so what came before leaves no trace.
TEST(SceneAfresh, BodiesAddedAfterEverythingWasDestroyedMoveAsInAFreshScene) {
    // Three columns 0.3 m apart hold boxes 0.8 m wide, each tilted 0.1 rad more than the last, so
    // they collide and tumble. Such a pile reacts to small differences in solving order. `shift`
    // moves the boxes but not the floor.
    auto pile = [](PhysicsScene2D& s, float shift) {
        std::vector<BodyHandle2D> bodies;
        b2BodyDef floorDef;
        bodies.push_back(s.CreateBody(floorDef));
        b2PolygonShape floorShape;
        floorShape.SetAsBox(10, 0.5f);
        b2FixtureDef fd;
        fd.shape = &floorShape;
        s.CreateFixture(bodies.back(), fd);
        for (int i = 0; i < 12; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = {shift + 0.3f * static_cast<float>(i % 3), 1.0f + static_cast<float>(i)};
            def.angle = 0.1f * static_cast<float>(i);
            bodies.push_back(s.CreateBody(def));
            b2PolygonShape box;
            box.SetAsBox(0.4f, 0.3f);
            b2FixtureDef bd;
            bd.shape = &box;
            bd.density = 1;
            s.CreateFixture(bodies.back(), bd);
        }
        return bodies;
    };
    auto settle = [&pile](PhysicsScene2D& s) {
        std::vector<BodyHandle2D> bodies = pile(s, 0.0f);
        for (int i = 0; i < 240; ++i) s.Step(kDt);
        std::vector<float> out;
        for (BodyHandle2D b : bodies) {
            const b2Vec2 p = s.GetBody(b)->GetPosition();
            // Three floats for each of the 13 bodies, in creation order, so both results line up
            // element by element.
            out.insert(out.end(), {p.x, p.y, s.GetBody(b)->GetAngle()});
        }
        return out;
    };
    PhysicsScene2D fresh;
    const std::vector<float> first = settle(fresh);

    PhysicsScene2D used;
    // An earlier "level": a different pile, played and then destroyed body by body, in the order
    // they were made (so Box2D would hand their proxies back in another order).
    std::vector<BodyHandle2D> earlier = pile(used, 3.0f);
    for (int i = 0; i < 120; ++i) used.Step(kDt);
    // The list includes the pile's floor, so only the scene's own ground body is left.
    for (BodyHandle2D b : earlier) used.DestroyBody(b);
    // Exact equality, without tolerance: even a last-digit difference means that something of the
    // earlier pile survived.
    EXPECT_EQ(settle(used), first);
}

}  // namespace
}  // namespace tug
