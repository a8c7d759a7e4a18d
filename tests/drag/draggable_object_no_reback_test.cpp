// DraggableObjectNoReback and the shared LineDrawer line on real bodies: the joint and the grab
// marker live exactly as long as a drag, the release target, momentum after the release, and
// anchoring at the grab point.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "mechanics/drag/draggable_object_no_reback.h"
#include "mechanics/drag/line_drawer.h"
#include "tests/drag/drag_fixture.h"

namespace tug {
namespace {

class NoRebackTest : public testing::DragWorldTest {
  protected:
    void SetUp() override {
        DragWorldTest::SetUp();
        GameObject* holder = GameObject::Create("LineDrawer");
        line = holder->AddComponent<LineRenderer>();
        line->setPositionCount(2);
        line->setEnabled(false);
        holder->AddComponent<LineDrawer>();
    }

    /// A body of `size` at the origin with its joint and the drag component, in editor order.
    DraggableObjectNoReback* Make(Vector2 size, bool anchoring = false, float linearDrag = 0.5f) {
        GameObject* object = GameObject::Create("Plank");
        body = object->AddComponent<Rigidbody2D>();
        body->setAngularDrag(3.0f);
        body->setDrag(linearDrag);
        object->AddComponent<BoxCollider2D>()->setSize(size);
        joint = object->AddComponent<TargetJoint2D>();
        auto* drag = object->AddComponent<DraggableObjectNoReback>();
        drag->isAnchoring = anchoring;
        world.StepFrames(1);
        return drag;
    }
    Vector2 Position() const { return body->transform()->position().xy(); }

    LineRenderer* line = nullptr;
    Rigidbody2D* body = nullptr;
    TargetJoint2D* joint = nullptr;
};

constexpr float kNear = 1e-4f;

TEST_F(NoRebackTest, TheJointAndTheGrabMarkerLastExactlyAsLongAsTheDrag) {
    DraggableObjectNoReback* drag = Make({1.0f, 1.0f});
    EXPECT_EQ(drag->TargetJoint.get(), joint);
    EXPECT_FALSE(joint->enabled()) << "switched off when created";
    EXPECT_FALSE(joint->hasJoint());
    const Vector2 fallen = Position();

    Press(fallen + Vector2{0.3f, -0.2f});
    EXPECT_FALSE(joint->enabled()) << "the press frame brings no drag tick";
    world.StepFrames(1);
    ASSERT_TRUE(drag->isDragging);
    EXPECT_TRUE(joint->hasJoint());
    GameObject* marker = drag->positionPoint.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->transform()->parent(), drag->transform());
    EXPECT_NEAR(drag->clickPosition.x, 0.3f, 0.02f);
    EXPECT_NEAR(drag->clickPosition.y, -0.2f, 0.02f);
    EXPECT_TRUE(line->enabled());

    MoveTo({1.0f, 2.0f});
    world.Step(0.5);
    // The marker rides on the object; the shared line runs from it to the finger.
    const Vector3 grab = marker->transform()->position();
    EXPECT_NEAR(line->GetPosition(0).x, grab.x, 0.05f);
    EXPECT_NEAR(line->GetPosition(0).y, grab.y, 0.05f);
    EXPECT_NEAR(line->GetPosition(1).x, 1.0f, kNear);
    EXPECT_NEAR(line->GetPosition(1).y, 2.0f, kNear);
    EXPECT_EQ(line->GetPosition(1).z, 0.0f);
    EXPECT_NEAR(joint->target().x, 1.0f - drag->clickPosition.x, kNear);
    EXPECT_NEAR(joint->target().y, 2.0f - drag->clickPosition.y, kNear);

    MoveTo({-3.0f, -4.0f});  // far off the object
    Release();
    EXPECT_FALSE(drag->isDragging);
    EXPECT_FALSE(joint->enabled());
    EXPECT_FALSE(joint->hasJoint());
    EXPECT_FALSE(line->enabled());
    EXPECT_EQ(drag->positionPoint.get(), nullptr);
    EXPECT_EQ(drag->transform()->childCount(), 0) << "the marker is destroyed";
}

TEST_F(NoRebackTest, AReleasePutsTheTargetAThirdOfTheWayAndTheBodyKeepsItsMomentum) {
    DraggableObjectNoReback* drag = Make({1.0f, 1.0f}, false, 0.0f);
    Press(Position());
    world.StepFrames(1);
    MoveTo({0.0f, 4.5f});
    world.StepFrames(8);  // the body is on its way up
    const Vector2 before = Position();
    const Vector2 pulledTo = joint->target();
    const Vector2 speed = body->velocity();
    ASSERT_GT(speed.y, 2.0f);

    Release();
    ASSERT_FALSE(drag->isDragging);
    const Vector2 expected = before + (pulledTo - before) * 0.33333334f;
    EXPECT_NEAR(joint->target().x, expected.x, kNear);
    EXPECT_NEAR(joint->target().y, expected.y, kNear);
    // Only gravity acted in that frame: no pull, no stop.
    EXPECT_NEAR(body->velocity().y, speed.y, 0.35f);

    // A second later gravity alone has slowed it (one 0.02 s step of slack for the clock).
    const float released = body->velocity().y;
    world.Step(1.0);
    EXPECT_FALSE(joint->hasJoint());
    EXPECT_NEAR(body->velocity().y, released - 9.81f, 0.25f);
}

struct AnchorCase {
    const char* name;
    bool anchoring;
};

class Anchoring : public NoRebackTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(Anchoring, GrabbingNearOneEnd) {
    const bool anchoring = GetParam().anchoring;
    DraggableObjectNoReback* drag = Make({3.0f, 0.3f}, anchoring);
    const Vector2 start = Position();
    const Vector2 grab = start + Vector2{1.2f, 0.0f};
    Press(grab);
    world.StepFrames(1);
    ASSERT_TRUE(drag->isDragging);
    const Vector2 offset = drag->clickPosition.xy();
    const Vector2 finger{0.5f, 1.5f};
    MoveTo(finger);
    world.Step(4.0);
    ASSERT_TRUE(drag->isDragging);

    const Vector2 centre = Position();
    const Vector2 marker = drag->positionPoint->transform()->position().xy();
    const float angle = std::remainder(body->rotation(), 360.0f);
    if (anchoring) {
        // Hangs from the grab point: that point sits at the finger, the plank turned upright.
        EXPECT_NEAR(joint->anchor().x, 1.2f, 0.02f);
        EXPECT_NEAR(joint->anchor().y, 0.0f, 0.02f);
        EXPECT_NEAR(marker.x, finger.x, 0.1f);
        EXPECT_NEAR(marker.y, finger.y, 0.3f);
        EXPECT_NEAR(std::fabs(angle), 90.0f, 8.0f);
        EXPECT_LT(centre.y, finger.y - 0.8f);
    } else {
        // The joint's own anchor (the centre) follows the finger at the grab offset; no turn.
        EXPECT_EQ(joint->anchor(), (Vector2{0.0f, 0.0f}));
        EXPECT_NEAR(centre.x, finger.x - offset.x, 0.1f);
        EXPECT_NEAR(centre.y, finger.y - offset.y, 0.3f);
        EXPECT_NEAR(angle, 0.0f, 3.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(NoReback, Anchoring,
                         ::testing::Values(AnchorCase{"AtTheGrabPoint", true},
                                           AnchorCase{"AtItsOwnAnchor", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(NoRebackTest, LineDrawerSetsFlatPointsAndSwitchesTheLine) {
    LineDrawer* drawer = LineDrawer::Get();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->lineRenderer.get(), line);
    drawer->SetPoints({1.0f, 2.0f}, {-3.0f, 4.0f});
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->GetPosition(0), (Vector3{1.0f, 2.0f, 0.0f}));
    EXPECT_EQ(line->GetPosition(1), (Vector3{-3.0f, 4.0f, 0.0f}));
    drawer->EnableLine(false);
    EXPECT_FALSE(line->enabled());
    EXPECT_EQ(line->GetPosition(1), (Vector3{-3.0f, 4.0f, 0.0f})) << "the points stay";
}

}  // namespace
}  // namespace tug
