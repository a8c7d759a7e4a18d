// Physics components in a headless world with the fixed-step clock: bodies, colliders, joints,
// and the messages delivered after each step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/template.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/testing/world_test.h"

namespace tug {
namespace {

// One list shared by every recorder, so the order of its lines is the order of delivery across
// objects. Being static it outlives each test, which is why SetUp empties it.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// Takes null, so a message without a collider shows up as a readable line instead of a crash.
std::string NameOf(const Collider2D* c) {
    return c != nullptr ? c->name() : "null";
}

/// Writes every physics message it gets, as "<receiver> <message> <other>".
class Recorder : public Component {
  public:
    void OnTriggerEnter2D(Collider2D* other) override { Log("trigger-enter", NameOf(other)); }
    void OnTriggerExit2D(Collider2D* other) override { Log("trigger-exit", NameOf(other)); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        // A copy, so that a test can still look at the contact after the step is over.
        last = c;
        ++enters;
        Log("collision-enter", NameOf(c.collider));
        // Called after the line is written, so the message is on record even if the handler
        // destroys objects.
        if (onEnter) onEnter(c);
    }
    void OnCollisionExit2D(const Collision2D& c) override {
        Log("collision-exit", NameOf(c.collider));
    }
    void OnJointBreak2D(Joint2D* joint) override {
        // Good for comparing addresses only once the frame has ended, because a broken joint is
        // destroyed by then.
        broken = joint;
        Log("joint-break", joint != nullptr ? joint->name() : "null");
    }

    // Holds the latest collision entered; a further one overwrites it.
    Collision2D last;
    int enters = 0;
    Joint2D* broken = nullptr;
    // Optional hook for a test's own reaction. Left empty it is skipped, since calling an empty
    // std::function throws.
    std::function<void(const Collision2D&)> onEnter;

  private:
    void Log(const char* what, const std::string& other) {
        // Starts with the name of the object that received the message, so a test can split the
        // lines by receiver.
        Journal().push_back(name() + " " + what + " " + other);
    }
};

class PhysicsWorldTest : public WorldTest {
  protected:
    void SetUp() override {
        Journal().clear();
        world.AddSystem<Physics2DSystem>();
    }

    // The defaults put the top surface at y = 0: the centre is at -0.5 and half the height is 0.5.
    // It has no body, so it is static.
    GameObject* Ground(Vector2 at = {0, -0.5f}, Vector2 size = {20, 1}) {
        GameObject* go = GameObject::Create("ground");
        go->transform()->setPosition(at);
        go->AddComponent<BoxCollider2D>()->setSize(size);
        return go;
    }
    GameObject* Box(const std::string& name, Vector2 at, Vector2 size = {1, 1}) {
        GameObject* go = GameObject::Create(name);
        go->transform()->setPosition(at);
        // The body comes before the collider, so the shape belongs to a moving body from the
        // moment it is made.
        go->AddComponent<Rigidbody2D>();
        go->AddComponent<BoxCollider2D>()->setSize(size);
        return go;
    }
    // Hands over the lines and leaves the journal empty, so each call covers only what happened
    // since the one before.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(Journal());
        return out;
    }
};

TEST_F(PhysicsWorldTest, BodyPulledByATargetJointSettlesOnTheTarget) {
    GameObject* box = Box("box", {0, 0});
    auto* joint = box->AddComponent<TargetJoint2D>();
    EXPECT_EQ(joint->target(), (Vector2{0, 0})) << "auto-configured to the anchor";
    // Far above the 9.81 N the box weighs, so gravity cannot hold it away from the target.
    joint->setMaxForce(200.0f);
    joint->setFrequency(3.0f);
    joint->setTarget({3, 2});
    world.Step(4.0);
    Vector3 p = box->transform()->position();
    EXPECT_NEAR(p.x, 3.0f, 0.02f);
    EXPECT_NEAR(p.y, 2.0f, 0.05f) << "the spring sags a little under gravity";

    // Moving the target later drags the body along (the finger moving).
    joint->setTarget({-1, 1});
    world.Step(4.0);
    EXPECT_NEAR(box->transform()->position().x, -1.0f, 0.02f);
}

TEST_F(PhysicsWorldTest, AnchoredTargetJointPullsTheGrabbedPointOntoTheTarget) {
    GameObject* bar = Box("bar", {0, 0}, {2, 0.2f});
    auto* joint = bar->AddComponent<TargetJoint2D>();
    joint->setMaxForce(500.0f);
    joint->setAnchor({0.9f, 0});  // grabbed near one end
    // The same place as the anchor before the first step. The joint starts unstretched, and
    // gravity alone makes the bar swing down.
    joint->setTarget({0.9f, 0});
    world.Step(4.0);
    // The bar hangs from the grabbed end: that end on the target, the bar turned downwards.
    Vector3 grabbed = bar->transform()->TransformPoint({0.9f, 0, 0});
    EXPECT_NEAR(grabbed.x, 0.9f, 0.03f);
    EXPECT_NEAR(grabbed.y, 0.0f, 0.05f);
    // Hanging straight down, the centre would be 0.9 below the grabbed point. The looser limit
    // allows for a bar that is still swinging.
    EXPECT_LT(bar->transform()->position().y, -0.5f);
}

TEST_F(PhysicsWorldTest, ReleasedSpringJointPullsBack) {
    GameObject* ball = GameObject::Create("ball");
    auto* rb = ball->AddComponent<Rigidbody2D>();
    // Without gravity the spring's rest point is exactly where the ball started, so it must come
    // back to y = 0.
    rb->setGravityScale(0.0f);
    ball->AddComponent<CircleCollider2D>()->setRadius(0.25f);
    auto* spring = ball->AddComponent<SpringJoint2D>();  // to the world point under the ball
    spring->setFrequency(2.0f);
    spring->setDampingRatio(0.5f);
    // Both ends of the spring start at the same point, so its rest length is zero and any
    // displacement stretches it.
    EXPECT_NEAR(spring->distance(), 0.0f, 1e-4f);
    EXPECT_EQ(spring->connectedAnchor(), (Vector2{0, 0}));

    auto* pull = ball->AddComponent<TargetJoint2D>();
    pull->setMaxForce(1000.0f);
    pull->setTarget({0, -3});
    world.Step(2.0);
    // The ball stops somewhere between the spring's origin at 0 and the target at -3, so only a
    // bound is checked.
    EXPECT_LT(ball->transform()->position().y, -1.0f) << "held stretched by the finger";
    EXPECT_GT(spring->reactionForce().magnitude(), 1.0f);

    pull->setEnabled(false);  // released
    // With a frequency of 2 and a damping ratio of 0.5 the swing fades within the first second or
    // so, leaving ample time to come to rest.
    world.Step(4.0);
    EXPECT_NEAR(ball->transform()->position().y, 0.0f, 0.05f);
    EXPECT_NEAR(rb->velocity().magnitude(), 0.0f, 0.1f);
}

TEST_F(PhysicsWorldTest, JointWithABreakForceBreaksOnceAndSendsOneMessage) {
    GameObject* held = Box("held", {0, 0});
    auto* recorder = held->AddComponent<Recorder>();
    auto* weld = held->AddComponent<FixedJoint2D>();  // to the world
    weld->setBreakForce(5.0f);                        // the box weighs 9.81 N
    // Watches the joint without a raw pointer: it turns false once the joint is destroyed, so it
    // can be asked safely after the step.
    Ref<Joint2D> ref(weld);
    GameObject* strong = Box("strong", {3, 0});
    // Carries the same 9.81 N under a limit of 50, so it shows that load breaks a joint, not
    // merely having a limit.
    strong->AddComponent<FixedJoint2D>()->setBreakForce(50.0f);

    world.Step(1.0);
    EXPECT_EQ(Take(), std::vector<std::string>{"held joint-break held"});
    // Only the addresses are compared; the joint itself no longer exists here.
    EXPECT_EQ(recorder->broken, weld);
    EXPECT_FALSE(ref) << "a broken joint is destroyed at the end of the frame";
    EXPECT_LT(held->transform()->position().y, -1.0f) << "the box falls once free";
    EXPECT_NEAR(strong->transform()->position().y, 0.0f, 0.01f);
    EXPECT_TRUE(strong->GetComponent<FixedJoint2D>()->hasJoint());
}

TEST_F(PhysicsWorldTest, TriggerEnterAndExitComeInOrderForTwoOverlappingBodies) {
    GameObject* zone = GameObject::Create("zone");
    auto* area = zone->AddComponent<BoxCollider2D>();
    area->setSize({2, 2});
    area->setIsTrigger(true);
    zone->AddComponent<Recorder>();
    // At 5 units a second the box a is inside from about 0.35 s to 0.85 s and b from 0.55 s to
    // 1.05 s. The stays overlap, so an exit matched to the wrong body would show up in the order.
    for (auto [name, x] : {std::pair{"a", -3.0f}, std::pair{"b", -4.0f}}) {
        GameObject* go = Box(name, {x, 0}, {0.5f, 0.5f});
        go->AddComponent<Recorder>();
        auto* rb = go->GetComponent<Rigidbody2D>();
        rb->setGravityScale(0.0f);
        rb->setVelocity({5, 0});
    }
    world.Step(2.0);
    // Split by receiver, because the test fixes the order within the zone's lines and within the
    // bodies' lines, but not how the two interleave.
    std::vector<std::string> zoneSide;
    std::vector<std::string> bodies;
    for (const std::string& line : Take()) {
        (line.rfind("zone ", 0) == 0 ? zoneSide : bodies).push_back(line);
    }
    // a and b are both inside for a while; each leaves in the order it came.
    EXPECT_EQ(zoneSide, (std::vector<std::string>{"zone trigger-enter a", "zone trigger-enter b",
                                                  "zone trigger-exit a", "zone trigger-exit b"}));
    EXPECT_EQ(bodies, (std::vector<std::string>{"a trigger-enter zone", "b trigger-enter zone",
                                                "a trigger-exit zone", "b trigger-exit zone"}));
}

TEST_F(PhysicsWorldTest, ColliderResizedInsideATriggerStaysInsideAndLeavesOnce) {
    GameObject* zone = GameObject::Create("zone");
    auto* area = zone->AddComponent<BoxCollider2D>();
    area->setSize({4, 4});
    area->setIsTrigger(true);
    zone->AddComponent<Recorder>();
    // This box gets no recorder, so the journal holds the zone's side only.
    GameObject* ball = Box("ball", {0, 0}, {1, 1});
    ball->GetComponent<Rigidbody2D>()->setGravityScale(0.0f);
    world.StepFrames(2);
    ASSERT_EQ(Take(), (std::vector<std::string>{"zone trigger-enter ball"}));
    // Shrinking rebuilds the shape every frame; for the zone the ball never left.
    for (int frame = 0; frame < 30; ++frame) {
        // Shrinks from 1 to 0.42 in the last frame, so the scale never reaches zero and the shape
        // stays valid.
        ball->transform()->setLocalScale(Vector3::one() * (1.0f - 0.02f * frame));
        world.StepFrames(1);
    }
    // Neither an exit nor a second enter: swapping the shape must keep the pair alive for the
    // zone.
    EXPECT_EQ(Take(), std::vector<std::string>{});
    // A jump far outside in one go. The exit that follows must be single, although many shapes
    // have come and gone since the enter.
    ball->transform()->setPosition({10, 0});
    world.StepFrames(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"zone trigger-exit ball"}));
}

TEST_F(PhysicsWorldTest, ContactIsReportedAfterTheStepWithItsFirstPoint) {
    GameObject* ground = Ground();
    auto* groundRecorder = ground->AddComponent<Recorder>();
    GameObject* ball = GameObject::Create("ball");
    // The lowest point starts 1.5 above the ground and lands after about 0.55 s at some 5.4 units
    // a second, which is why the relative velocity is expected to exceed 5.
    ball->transform()->setPosition({1, 2});
    ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>()->setRadius(0.5f);
    auto* recorder = ball->AddComponent<Recorder>();
    // Filled inside the handler, so the pose at the time of the message can be checked after the
    // step.
    Vector3 seenAt{};
    recorder->onEnter = [&](const Collision2D&) {
        seenAt = ball->transform()->position();
        // Outside Box2D's step the world is unlocked: bodies can be made in a handler.
        GameObject* spawned = Box("spawned", {8, 5});
        EXPECT_TRUE(spawned->GetComponent<Rigidbody2D>()->hasBody());
    };

    world.Step(1.5);
    // The ball stays in contact for the rest of the 1.5 s, and that does not count as entering
    // again.
    EXPECT_EQ(recorder->enters, 1);
    EXPECT_EQ(groundRecorder->enters, 1);
    const Collision2D& c = recorder->last;
    // Seen from the receiver: gameObject, collider and rigidbody are the other side, while the
    // fields beginning with "other" are the receiver's own. Mixing them up is an easy mistake when
    // changing the delivery code.
    EXPECT_EQ(c.gameObject, ground);
    EXPECT_EQ(c.collider, ground->GetComponent<BoxCollider2D>());
    EXPECT_EQ(c.otherCollider, ball->GetComponent<CircleCollider2D>());
    EXPECT_EQ(c.rigidbody, nullptr) << "the ground is static";
    EXPECT_EQ(c.otherRigidbody, ball->GetComponent<Rigidbody2D>());
    ASSERT_EQ(c.contactCount, 1);
    EXPECT_NEAR(c.contacts[0].point.x, 1.0f, 0.01f);
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-4f) << "away from the ground, into the ball";
    EXPECT_GT(c.relativeVelocity.y, 5.0f) << "the ground comes at the falling ball";
    // Each side gets the normal pointing towards itself, so the ground's is the ball's turned
    // round.
    EXPECT_NEAR(groundRecorder->last.contacts[0].normal.y, -1.0f, 1e-4f);
    // A ball at rest has its centre at 0.5, so anything below 0.6 means it had already landed.
    EXPECT_LT(seenAt.y, 0.6f) << "the handler sees the pose of the step that made the contact";
}

TEST_F(PhysicsWorldTest, DeactivatedObjectGetsNoMessagesAndTheOtherSideSeesItLeave) {
    GameObject* zone = GameObject::Create("zone");
    auto* area = zone->AddComponent<BoxCollider2D>();
    area->setSize({4, 4});
    area->setIsTrigger(true);
    zone->AddComponent<Recorder>();
    GameObject* box = Box("box", {0, 0}, {0.5f, 0.5f});
    // Without gravity the box stays in the middle of the zone, so the messages come only from
    // switching it on and off.
    box->GetComponent<Rigidbody2D>()->setGravityScale(0.0f);
    box->AddComponent<Recorder>();
    world.Step(0.1);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"zone trigger-enter box", "box trigger-enter zone"}));

    box->SetActive(false);
    EXPECT_FALSE(box->GetComponent<Rigidbody2D>()->hasBody()) << "no physics while inactive";
    world.Step(0.1);
    // The zone still hears the exit, though the body is gone. The box, being inactive, hears
    // nothing, so there is one line and not two.
    EXPECT_EQ(Take(), std::vector<std::string>{"zone trigger-exit box"});

    box->SetActive(true);  // a new body, where the object is
    EXPECT_TRUE(box->GetComponent<Rigidbody2D>()->hasBody());
    world.Step(0.1);
    // Coming back counts as a new entry for both sides, even though the box never moved.
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"zone trigger-enter box", "box trigger-enter zone"}));
}

TEST_F(PhysicsWorldTest, DestroyingTheOtherObjectInAHandlerSkipsItsMessages) {
    GameObject* ground = Ground();
    auto* groundRecorder = ground->AddComponent<Recorder>();
    // Starts 0.05 above the ground and lands after about 0.1 s, well within the first step of 0.2
    // s.
    GameObject* box = Box("box", {0, 0.55f});
    box->AddComponent<Recorder>();
    // Deletes the other object at once, in the middle of delivery, so the code sending messages
    // must check each receiver again before calling it.
    groundRecorder->onEnter = [](const Collision2D& c) { DestroyImmediate(c.gameObject); };
    world.Step(0.2);
    // The ground hears first (it was made first) and destroys the box before it hears.
    EXPECT_EQ(Take(), std::vector<std::string>{"ground collision-enter box"});
    world.Step(0.2);
    EXPECT_TRUE(Take().empty()) << "no exit for a pair whose other side is gone";
}

TEST_F(PhysicsWorldTest, ChildColliderMovesWithItsBodyAndBothObjectsHear) {
    Ground();
    GameObject* cart = GameObject::Create("cart");
    cart->transform()->setPosition({0, 3});
    cart->AddComponent<Rigidbody2D>();
    cart->AddComponent<Recorder>();
    // The wheel has no body of its own, so its collider attaches to the nearest one above it, the
    // cart's.
    GameObject* wheel = GameObject::Create("wheel", cart->transform());
    wheel->transform()->setLocalPosition({0, -1});
    wheel->AddComponent<CircleCollider2D>()->setRadius(0.5f);
    wheel->AddComponent<Recorder>();
    EXPECT_EQ(wheel->GetComponent<CircleCollider2D>()->attachedRigidbody(),
              cart->GetComponent<Rigidbody2D>());

    world.Step(2.0);
    // The wheel (1 below the cart) rests on the ground: the cart's origin is 1.5 up.
    EXPECT_NEAR(cart->transform()->position().y, 1.5f, 0.03f);
    std::vector<std::string> lines = Take();
    // The collider's own object hears before the object holding the body. One contact therefore
    // gives two lines, and the ground, without a recorder, adds none.
    EXPECT_EQ(lines, (std::vector<std::string>{"wheel collision-enter ground",
                                               "cart collision-enter ground"}));
}

TEST_F(PhysicsWorldTest, StackOfBoxesComesToRestAndSleeps) {
    Ground();
    std::vector<Rigidbody2D*> stack;
    for (int i = 0; i < 4; ++i) {
        // Centres at 0.5, 1.5, 2.5 and 3.5, so the boxes start out just touching and have nearly
        // nothing to settle.
        GameObject* go = Box("box" + std::to_string(i), {0, 0.5f + static_cast<float>(i)});
        stack.push_back(go->GetComponent<Rigidbody2D>());
    }
    world.Step(3.0);
    for (std::size_t i = 0; i < stack.size(); ++i) {
        // The heights expected below are 0.5, 1.515, 2.53 and 3.545. Sleeping shows that the stack
        // really came to rest and is not still creeping.
        EXPECT_TRUE(stack[i]->IsSleeping()) << "box " << i;
        // Each contact keeps Box2D's skin of about 1.5 cm between the boxes.
        EXPECT_NEAR(stack[i]->position().y, 0.5f + 1.015f * static_cast<float>(i), 0.02f)
            << "box " << i;
        EXPECT_NEAR(stack[i]->position().x, 0.0f, 0.01f) << "box " << i;
    }
}

TEST_F(PhysicsWorldTest, ColliderJoinsABodyAddedLaterAndTurnsStaticWhenItGoes) {
    GameObject* go = GameObject::Create("crate");
    go->transform()->setPosition({0, 5});
    auto* box = go->AddComponent<BoxCollider2D>();
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    // The collider existed first as a static one, so adding a body has to move its shape over to
    // that body.
    auto* rb = go->AddComponent<Rigidbody2D>();
    EXPECT_EQ(box->attachedRigidbody(), rb);
    // Half a second of free fall is about 1.2 units, from 5 down to roughly 3.8.
    world.Step(0.5);
    const float fallen = go->transform()->position().y;
    EXPECT_LT(fallen, 4.0f);

    // Removing the body must leave the collider behind as a static shape where the object is now,
    // not where it was created; the overlap check at the end tests just that.
    DestroyImmediate(rb);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    world.Step(0.5);
    EXPECT_FLOAT_EQ(go->transform()->position().y, fallen) << "static again: it stays";
    EXPECT_TRUE(box->OverlapPoint({0, fallen}));
}

TEST_F(PhysicsWorldTest, JointWaitsWhileItsConnectedBodyIsInactive) {
    GameObject* door = Box("door", {0, 0});
    GameObject* frame = Box("frame", {0, 2});
    // Static, so it stays in place and can carry the door.
    frame->GetComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Static);
    auto* hinge = door->AddComponent<HingeJoint2D>();
    hinge->setConnectedBody(frame->GetComponent<Rigidbody2D>());
    // The anchor is at (0, 1) in the world. Seen from the frame at (0, 2) that is (0, -1), the
    // connected anchor expected below.
    hinge->setAnchor({0, 1});
    EXPECT_TRUE(hinge->hasJoint());
    EXPECT_EQ(hinge->connectedAnchor(), (Vector2{0, -1})) << "configured where the anchor is";

    // The frame's body goes away with its object, and a joint cannot exist with one end missing.
    // The hinge component itself remains and waits.
    frame->SetActive(false);
    EXPECT_FALSE(hinge->hasJoint()) << "gone with the body";
    world.Step(0.5);
    EXPECT_LT(door->transform()->position().y, -0.5f) << "nothing holds the door";

    // Put back at rest before the frame returns, so the two anchors meet again and the new joint
    // does not have to pull the door in.
    door->GetComponent<Rigidbody2D>()->setPosition({0, 0});
    door->GetComponent<Rigidbody2D>()->setVelocity({});
    frame->SetActive(true);
    world.Step(0.5);
    EXPECT_TRUE(hinge->hasJoint());
    EXPECT_NEAR(door->transform()->position().y, 0.0f, 0.02f) << "held at the hinge again";
}

TEST_F(PhysicsWorldTest, StaticColliderFollowsItsTransformAndScale) {
    GameObject* wall = GameObject::Create("wall");
    wall->AddComponent<BoxCollider2D>();  // 1 x 1, static
    auto* box = wall->GetComponent<BoxCollider2D>();
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_TRUE(box->OverlapPoint({0.4f, 0}));
    wall->transform()->setPosition({5, 0});
    wall->transform()->setLocalScale({3, 1, 1});
    // A few frames pass before asking, since the moved and scaled transform reaches the shape
    // during the world's update.
    world.Step(0.05);
    EXPECT_FALSE(box->OverlapPoint({0.4f, 0}));
    // The wall is now 3 wide around x = 5 and covers 3.5 to 6.5. Its height is still 1, so y = 0.6
    // in the next check lies above it.
    EXPECT_TRUE(box->OverlapPoint({6.4f, 0})) << "moved and three times as wide";
    EXPECT_FALSE(box->OverlapPoint({5, 0.6f}));
}

TEST_F(PhysicsWorldTest, ConcaveOutlineTouchesOnceWithAllItsPieces) {
    Ground();
    GameObject* arch = GameObject::Create("arch");
    // The feet are 0.5 below the origin and so 0.5 above the ground, which leaves the arch resting
    // at y = 0.5.
    arch->transform()->setPosition({0, 1});
    arch->AddComponent<Rigidbody2D>();
    auto* outline = arch->AddComponent<PolygonCollider2D>();
    // A "U" upside down: two legs, each landing on the ground.
    outline->setPoints({{-1.5f, -0.5f},
                        {-0.5f, -0.5f},
                        {-0.5f, 0.0f},
                        {0.5f, 0.0f},
                        {0.5f, -0.5f},
                        {1.5f, -0.5f},
                        {1.5f, 0.5f},
                        {-1.5f, 0.5f}});
    auto* recorder = arch->AddComponent<Recorder>();
    // Box2D polygons are convex, so the notched outline has to be split into at least two pieces.
    EXPECT_GE(outline->fixtures().size(), 2u);
    // With the arch at y = 1 this is (0, -0.25) in its own space, between the legs. The next point
    // has the same height but lies in the right leg.
    EXPECT_FALSE(outline->OverlapPoint({0, 0.75f})) << "the notch is empty";
    EXPECT_TRUE(outline->OverlapPoint({1, 0.75f}));
    world.Step(2.0);
    // Both legs land, yet messages are counted per pair of colliders and not per piece, so there
    // is one enter.
    EXPECT_EQ(recorder->enters, 1);
    EXPECT_TRUE(outline->IsTouching(GameObject::Find("ground")->GetComponent<BoxCollider2D>()));
    EXPECT_NEAR(arch->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsWorldTest, KinematicMovePositionArrivesInOneStepAndPushes) {
    GameObject* paddle = Box("paddle", {0, 0});
    auto* rb = paddle->GetComponent<Rigidbody2D>();
    // A kinematic body is moved by its velocity and ignores forces, so the ball cannot push it
    // back.
    rb->setBodyType(RigidbodyType2D::Kinematic);
    GameObject* ball = Box("ball", {2, 0}, {0.5f, 0.5f});
    ball->GetComponent<Rigidbody2D>()->setGravityScale(0.0f);
    for (int i = 1; i <= 30; ++i) {
        // Asked for again before each step, because one request lasts for one step. Each covers
        // 0.1 in 0.02 s, which is 5 units a second.
        rb->MovePosition({0.1f * static_cast<float>(i), 0});
        // Steps physics directly, so every move gets exactly one step and none depends on how
        // frames map to steps.
        world.GetSystem<Physics2DSystem>()->Simulate(0.02f);
    }
    EXPECT_NEAR(paddle->transform()->position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-4f) << "a move leaves no velocity behind";
    // The paddle's front ends at 3.5 and the ball is 0.25 from centre to side, so touching means
    // 3.75. The limit allows a slight overlap.
    EXPECT_GT(ball->transform()->position().x, 3.7f) << "pushed ahead of the paddle";
}

TEST_F(PhysicsWorldTest, ImpulseAndForceFollowTheSetMass) {
    GameObject* go = Box("arrow", {0, 0});
    auto* rb = go->GetComponent<Rigidbody2D>();
    rb->setGravityScale(0.0f);
    rb->setMass(2.0f);
    // 50 / 2 = 25. An impulse changes the velocity at once, so no step is needed before reading
    // it.
    rb->AddForce({0, 50}, ForceMode2D::Impulse);
    EXPECT_NEAR(rb->velocity().y, 25.0f, 1e-4f);
    rb->setVelocity({});
    // From here the mass follows from area and density, so the 2 set above no longer applies.
    rb->setUseAutoMass(true);
    go->GetComponent<BoxCollider2D>()->setDensity(4.0f);  // 1 m2 at 4 kg/m2
    EXPECT_NEAR(rb->mass(), 4.0f, 1e-3f);
    // A plain force acts through the next step only: 8 / 4 = 2, and half a second of that gives 1.
    // Simulating 0.5 s as a single step keeps the sum exact.
    rb->AddForce({8, 0});  // 2 m/s2 for one step
    world.GetSystem<Physics2DSystem>()->Simulate(0.5f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, HingeMotorTurnsAndSliderStopsAtItsLimit) {
    GameObject* wheel = Box("wheel", {0, 0});
    wheel->GetComponent<Rigidbody2D>()->setGravityScale(0.0f);
    auto* hinge = wheel->AddComponent<HingeJoint2D>();
    // Speed in degrees a second, then the greatest torque. One second at 90 gives the quarter turn
    // checked below, with room for the time it takes to spin up.
    hinge->setMotor({90.0f, 1000.0f});
    hinge->setUseMotor(true);
    GameObject* slide = Box("slide", {5, 0});
    auto* slider = slide->AddComponent<SliderJoint2D>();
    // Turns the sliding axis to the vertical, so gravity pulls along it. The free fall of one unit
    // to the limit takes about 0.45 s, well inside the second.
    slider->setAngle(90.0f);  // up and down
    slider->setLimits({-1.0f, 1.0f});
    slider->setUseLimits(true);
    world.Step(1.0);
    EXPECT_NEAR(hinge->jointAngle(), 90.0f, 5.0f);
    EXPECT_NEAR(wheel->transform()->position().x, 0.0f, 1e-3f) << "held at the hinge";
    EXPECT_NEAR(slider->jointTranslation(), -1.0f, 0.02f) << "falls to the lower limit";
    // The joint blocks any motion across its axis, so x keeps its starting value.
    EXPECT_NEAR(slide->transform()->position().x, 5.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, QueriesFindCollidersNearestTheCameraAndHonourLayersAndTriggers) {
    GameObject* back = GameObject::Create("back");
    back->transform()->setPosition({0, 0, 5});
    back->AddComponent<BoxCollider2D>()->setSize({2, 2});
    GameObject* front = GameObject::Create("front");
    // A smaller z counts as nearer the camera, so the expected order is front at -1, sensor at 0
    // and back at 5, although the back was made first.
    front->transform()->setPosition({0, 0, -1});
    front->AddComponent<BoxCollider2D>();
    front->setLayer(5);
    GameObject* sensor = GameObject::Create("sensor");
    sensor->transform()->setPosition({0, 0, 0});
    auto* trigger = sensor->AddComponent<CircleCollider2D>();
    trigger->setIsTrigger(true);

    EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 0.2f}), front->GetComponent<BoxCollider2D>());
    std::vector<std::string> names;
    for (Collider2D* c : Physics2D::OverlapPointAll({0.2f, 0.2f})) names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"front", "sensor", "back"}));
    // The mask has every layer bit set but bit 5, the front's layer, so the next nearest collider
    // answers.
    EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0.2f, 0.2f}, ~(1 << 5))), "sensor");
    // A static setting that changes every later query, so it is restored as soon as the check is
    // done.
    Physics2D::setQueriesHitTriggers(false);
    EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0.2f, 0.2f}, ~(1 << 5))), "back");
    Physics2D::setQueriesHitTriggers(true);
    // Outside the smaller two, but within the 2 by 2 box at the back.
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0.9f}), back->GetComponent<BoxCollider2D>());

    // At y = 0.8 the ray passes over the front box, which ends at 0.5, and meets the back box at x
    // = -1, 4 units from its origin.
    RaycastHit2D hit = Physics2D::Raycast({-5, 0.8f}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, back->GetComponent<BoxCollider2D>());
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    // Along y = 0 it crosses all three, the trigger included now that queries find triggers again.
    EXPECT_EQ(Physics2D::RaycastAll({-5, 0}, {1, 0}).size(), 3u);
    EXPECT_FALSE(Physics2D::Raycast({-5, 0.8f}, {1, 0}, 3.0f)) << "too short";
}

TEST_F(PhysicsWorldTest, TemplateBuildsBodiesJointsAndCopiesGetTheirOwn) {
    world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "tests/physics/content");
    // The cache is shared by the whole process, so it is emptied here for a fresh load from this
    // content root and again at the end, leaving nothing for other tests.
    Template::ClearCache();
    RegisterPhysicsTypes();
    auto crate = Template::Load("templates/Crate");
    GameObject* a = Instantiate(*crate);
    GameObject* b = Instantiate(*crate);
    // Moved apart so the two copies do not collide with each other.
    a->transform()->setPosition({-3, 0});
    b->transform()->setPosition({3, 0});
    for (GameObject* go : {a, b}) {
        auto* rb = go->GetComponent<Rigidbody2D>();
        ASSERT_NE(rb, nullptr);
        EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
        EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
        EXPECT_EQ(go->GetComponent<BoxCollider2D>()->size(), (Vector2{2, 1}));
        auto* hinge = go->GetComponent<HingeJoint2D>();
        ASSERT_NE(hinge, nullptr);
        EXPECT_EQ(hinge->connectedBody(), go->transform()->Find("Lid")->GetComponent<Rigidbody2D>())
            << "the reference points into the same copy";
        EXPECT_EQ(hinge->limits(), (JointAngleLimits2D{-30.0f, 45.0f}));
        EXPECT_TRUE(hinge->hasJoint());
    }
    // Different handles show that each copy owns a separate body and does not share the first
    // one's.
    EXPECT_NE(a->GetComponent<Rigidbody2D>()->handle(), b->GetComponent<Rigidbody2D>()->handle());
    Template::ClearCache();
}

}  // namespace
}  // namespace tug
