// DraggableObject on a real body built from a level-style template: following a finger that is
// held still, release anywhere, the return to the rest target and the joint settings it uses.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/template.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/register_render_types.h"
#include "mechanics/drag/drag_types.h"
#include "mechanics/drag/draggable_object.h"
#include "tests/drag/drag_fixture.h"

namespace tug {
namespace {

// A 1 x 1 crate held by its joint, with a hidden guide line below it. The joint's own settings
// (30 / 0.3 / 4) differ from the drag fields (25 / 0.8 / 2) and from the return settings.
constexpr const char* kCrate = R"({
  "name": "Crate",
  "components": [
    {"type": "Rigidbody2D", "angularDrag": 1},
    {"type": "BoxCollider2D", "size": [1, 1]},
    {"type": "TargetJoint2D", "maxForce": 30, "dampingRatio": 0.3, "frequency": 4},
    {"type": "DraggableObject", "maxForce": 25, "dampingRatio": 0.8, "frequency": 2,
     "GuideLine": {"path": "Guide"}, "TargetJoint": {"path": "."}}
  ],
  "children": [{"name": "Guide", "active": false, "components": [{"type": "LineRenderer"}]}]
})";

struct JointSettings {
    float maxForce, dampingRatio, frequency;
};

class DraggableObjectTest : public testing::DragWorldTest {
  protected:
    void SetUp() override {
        DragWorldTest::SetUp();
        RegisterPhysicsTypes();
        RegisterRenderTypes();
        RegisterMechanicsDragTypes();
        auto crate = Template::Parse(kCrate, "crate");
        GameObject* object = Instantiate(*crate);
        drag = object->GetComponent<DraggableObject>();
        body = object->GetComponent<Rigidbody2D>();
        joint = object->GetComponent<TargetJoint2D>();
        guide = object->transform()->Find("Guide")->gameObject()->GetComponent<LineRenderer>();
        world.StepFrames(1);
    }

    void ExpectSettings(JointSettings expected, const char* when) const {
        EXPECT_FLOAT_EQ(joint->maxForce(), expected.maxForce) << when;
        EXPECT_FLOAT_EQ(joint->dampingRatio(), expected.dampingRatio) << when;
        EXPECT_FLOAT_EQ(joint->frequency(), expected.frequency) << when;
    }
    Vector2 Position() const { return drag->transform()->position().xy(); }

    DraggableObject* drag = nullptr;
    Rigidbody2D* body = nullptr;
    TargetJoint2D* joint = nullptr;
    LineRenderer* guide = nullptr;
};

constexpr float kNear = 1e-4f;

TEST_F(DraggableObjectTest, AFingerHeldStillKeepsTheObjectFollowing) {
    EXPECT_EQ(guide->positionCount(), 2);
    EXPECT_NEAR(drag->baseTarget.x, 0.0f, kNear);
    EXPECT_NEAR(drag->baseTarget.y, 0.0f, kNear);

    Press({0.25f, 0.25f});
    world.StepFrames(1);  // the first drag tick takes the grab offset
    ASSERT_TRUE(drag->isDragging);
    EXPECT_NEAR(drag->clickPosition.x, 0.25f - Position().x, 0.02f);
    EXPECT_NEAR(drag->clickPosition.y, 0.25f - Position().y, 0.02f);
    EXPECT_TRUE(guide->gameObject()->activeSelf());

    MoveTo({2.0f, 1.0f});
    const Vector2 click = drag->clickPosition;
    const Vector2 pulledTo = Vector2{2.0f, 1.0f} - click;
    // From here on the finger does not move: each tick still aims the joint and redraws the
    // line from where the moving object now is.
    int lineMoves = 0;
    for (int frame = 0; frame < 120; ++frame) {
        const Vector2 before = Position();
        const Vector3 startBefore = guide->GetPosition(0);
        world.StepFrames(1);
        const Vector3 start = guide->GetPosition(0);
        EXPECT_NEAR(start.x, before.x + click.x, kNear) << "frame " << frame;
        EXPECT_NEAR(start.y, before.y + click.y, kNear) << "frame " << frame;
        EXPECT_EQ(start.z, 0.0f);
        if (start.x != startBefore.x || start.y != startBefore.y) ++lineMoves;
        EXPECT_NEAR(joint->target().x, pulledTo.x, kNear);
        EXPECT_NEAR(joint->target().y, pulledTo.y, kNear);
        EXPECT_NEAR(guide->GetPosition(1).x, 2.0f, kNear);
        EXPECT_NEAR(guide->GetPosition(1).y, 1.0f, kNear);
    }
    EXPECT_GT(lineMoves, 30) << "the line followed the object while the finger stood still";
    // Two seconds later the object hangs at the finger (less a little sag under gravity).
    EXPECT_NEAR(Position().x, pulledTo.x, 0.05f);
    EXPECT_NEAR(Position().y, pulledTo.y, 0.25f);
}

TEST_F(DraggableObjectTest, AReleaseOffTheObjectEndsTheDragAndTheObjectSpringsBack) {
    Press({0.0f, 0.0f});
    world.StepFrames(1);
    MoveTo({2.0f, 3.0f});
    world.Step(1.0);
    ASSERT_GT(Position().x, 1.0f) << "dragged well away from the rest target";
    MoveTo({-2.0f, 4.0f});
    ASSERT_FALSE(drag->GetComponent<Collider2D>()->OverlapPoint({-2.0f, 4.0f}));
    Release();
    EXPECT_FALSE(drag->isDragging);
    EXPECT_FALSE(guide->gameObject()->activeSelf());
    EXPECT_EQ(joint->target(), drag->baseTarget);
    ExpectSettings({50.0f, 1.0f, 1.0f}, "after the release");
    EXPECT_TRUE(joint->hasJoint()) << "the joint stays on";

    world.Step(4.0);
    EXPECT_NEAR(Position().x, drag->baseTarget.x, 0.05f);
    EXPECT_NEAR(Position().y, drag->baseTarget.y, 0.35f) << "back at rest, sagging a little";
}

TEST_F(DraggableObjectTest, JointSettingsAreTheAuthoredOnesUntilTheFirstDragThenReturnSettings) {
    ExpectSettings({30.0f, 0.3f, 4.0f}, "never dragged");

    // A press beside the crate that then sweeps across it starts nothing.
    Press({2.0f, 0.0f});
    MoveTo({0.0f, 0.0f});
    world.StepFrames(3);
    Release();
    EXPECT_FALSE(drag->isDragging);
    ExpectSettings({30.0f, 0.3f, 4.0f}, "after a touch that began off the crate");

    Press({0.0f, 0.0f});
    world.StepFrames(1);
    ExpectSettings({25.0f, 0.8f, 2.0f}, "first drag");
    Release();
    ExpectSettings({50.0f, 1.0f, 1.0f}, "first release");
    world.Step(2.0);
    ExpectSettings({50.0f, 1.0f, 1.0f}, "long after the release");

    Press(Position());
    world.StepFrames(1);
    ExpectSettings({25.0f, 0.8f, 2.0f}, "second drag");
    Release();
    ExpectSettings({50.0f, 1.0f, 1.0f}, "second release");
}

}  // namespace
}  // namespace tug
