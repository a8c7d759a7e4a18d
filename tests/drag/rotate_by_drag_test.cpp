// RotateByDrag driven by real UI drag events on a canvas image: the turn per drag event, the axis
// it turns about, and the run-down of the spin after the release in both directions. Also the
// drag components as content names them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/register_render_types.h"
#include "engine/testing/world_test.h"
#include "engine/ui/ui.h"
#include "mechanics/drag/drag_types.h"
#include "mechanics/drag/draggable_object_no_reback.h"
#include "mechanics/drag/line_drawer.h"
#include "mechanics/drag/rotate_by_drag.h"

namespace tug {
namespace {

// 1080 x 1920 screen, overlay canvas at reference size: canvas units are pixels.
class RotateByDragTest : public WorldTest {
  protected:
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        input = &world.AddSystem<InputSystem>();
        world.AddSystem<UISystem>();
        GameObject* canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<Canvas>();
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080.0f, 1920.0f};
        GameObject* knob = GameObject::CreateUI("Knob", canvas->transform());
        static_cast<RectTransform*>(knob->transform())->sizeDelta = {400.0f, 400.0f};
        knob->AddComponent<UI::Image>();
        rotate = knob->AddComponent<RotateByDrag>();
        rotate->rotationSpeed = 0.5f;
        rotate->rotationDamping = 180.0f;  // 3 degrees a frame at 60 frames a second
        world.StepFrames(1);
    }

    /// Presses the knob's middle and drags it `pixels` sideways in one move (one drag event).
    void DragBy(float pixels) {
        input->source().Press(kMiddle);
        world.StepFrames(1);
        input->source().Move(kMiddle + Vector2{pixels, 0.0f});
        world.StepFrames(1);
    }
    /// Angle in (-180, 180] about the z axis.
    float AngleZ() const {
        return std::remainder(rotate->transform()->localEulerAngles().z, 360.0f);
    }

    static constexpr Vector2 kMiddle{540.0f, 960.0f};
    InputSystem* input = nullptr;
    RotateByDrag* rotate = nullptr;
};

struct SpinCase {
    const char* name;
    float pixels;                 // one drag event this far sideways
    std::vector<float> run_down;  // the velocity after each frame from the release on
    float finalAngle;             // z degrees once the spin has stopped
};

class SpinRunDown : public RotateByDragTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(SpinRunDown, DragTurnsThenTheSpinRunsDownByDampingTimesFrameTime) {
    const SpinCase& c = GetParam();
    DragBy(c.pixels);
    const float velocity = c.pixels * 0.5f;
    EXPECT_TRUE(rotate->_dragged);
    EXPECT_FLOAT_EQ(rotate->_rotationVelocity, velocity);
    EXPECT_NEAR(AngleZ(), velocity, 1e-3f) << "turned once by the drag event";

    world.StepFrames(5);  // held still: no drag event, and no run-down while dragged
    EXPECT_FLOAT_EQ(rotate->_rotationVelocity, velocity);
    EXPECT_NEAR(AngleZ(), velocity, 1e-3f);

    input->source().Release();
    std::vector<float> seen;
    for (std::size_t i = 0; i < c.run_down.size() + 3; ++i) {
        world.StepFrames(1);
        seen.push_back(rotate->_rotationVelocity);
    }
    EXPECT_FALSE(rotate->_dragged);
    for (std::size_t i = 0; i < c.run_down.size(); ++i) {
        EXPECT_NEAR(seen[i], c.run_down[i], 1e-3f) << "frame " << i << " after the release";
    }
    for (std::size_t i = c.run_down.size(); i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], 0.0f) << "stopped";
    }
    EXPECT_NEAR(AngleZ(), c.finalAngle, 1e-2f);
}

// A positive spin stops at zero exactly. A negative one comes up by 3 a frame; as the run-down is
// written (the step is signed but capped by the size), its last step crosses zero once before
// it stops.
INSTANTIATE_TEST_SUITE_P(
    RotateByDrag, SpinRunDown,
    ::testing::Values(SpinCase{"Positive", 40.0f, {17, 14, 11, 8, 5, 2, 0}, 20 + 57},
                      SpinCase{"Negative", -40.0f, {-17, -14, -11, -8, -5, -2, 1, 0}, -20 - 56}),
    [](const auto& p) { return std::string(p.param.name); });

// With the gameplay camera, drags are measured in reference pixels, 512 across the designed
// width of the level as it shows on the screen, whatever the screen's pixels.
struct ReferenceCase {
    const char* name;
    int width, height;
    float levelScale;
    float devicePixels;  // a drag across the level's designed width on this screen
};

class ReferencePixels : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferencePixels, ADragAcrossTheLevelIs512ReferencePixelsOnEveryScreen) {
    const ReferenceCase& c = GetParam();
    TestWorld world;
    Screen::SetSize(c.width, c.height);
    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->AddComponent<Camera>()->orthographicSize = 5.0f;
    GameObject* level = GameObject::Create("Level");
    level->transform()->setLocalScale({c.levelScale, c.levelScale, 0.0f});
    GameObject* box = GameObject::Create("Box", level->transform());
    auto* turn = box->AddComponent<RotateByDrag>();
    EXPECT_NEAR(turn->ReferencePixels(c.devicePixels), 512.0f, 0.5f);
    EXPECT_NEAR(turn->ReferencePixels(-c.devicePixels / 4), -128.0f, 0.2f);
}

INSTANTIATE_TEST_SUITE_P(
    RotateByDrag, ReferencePixels,
    ::testing::Values(ReferenceCase{"Design540x960", 540, 960, 1.0f, 540.0f},
                      ReferenceCase{"Design1080x1920", 1080, 1920, 1.0f, 1080.0f},
                      // the level is shrunk to the width of a tall screen
                      ReferenceCase{"Tall1080x2340", 1080, 2340, 1080.0f / 2340.0f / 0.5625f,
                                    1080.0f},
                      // a wide screen shows the level at the height's scale, narrower than it
                      ReferenceCase{"Wide1536x2048", 1536, 2048, 1.0f, 2048.0f * 0.5625f}),
    [](const auto& p) { return std::string(p.param.name); });

struct AxisCase {
    const char* name;
    Axis axis;
    Vector3 rotationAxis;
    Vector3 euler;  // local Euler angles after turning by one 20-degree drag event
};

class TurnAxis : public RotateByDragTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(TurnAxis, EachAxisTurnsTheObjectInItsOwnSpace) {
    const AxisCase& c = GetParam();
    rotate->axis = c.axis;
    DragBy(40.0f);
    EXPECT_EQ(rotate->rotationAxis, c.rotationAxis);
    const Vector3 e = rotate->transform()->localEulerAngles();
    EXPECT_NEAR(e.x, c.euler.x, 1e-2f);
    EXPECT_NEAR(e.y, c.euler.y, 1e-2f);
    EXPECT_NEAR(e.z, c.euler.z, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(RotateByDrag, TurnAxis,
                         ::testing::Values(AxisCase{"X", Axis::X, {1, 0, 0}, {340, 0, 0}},
                                           AxisCase{"Y", Axis::Y, {0, 1, 0}, {0, 340, 0}},
                                           AxisCase{"Z", Axis::Z, {0, 0, -1}, {0, 0, 20}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DragContent, ContentNamesTheDragComponentsAndTheirFields) {
    TestWorld world;
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterUITypes();
    RegisterMechanicsDragTypes();
    auto level = Template::Parse(R"({
      "name": "Field",
      "components": [{"type": "LineRenderer"}, {"type": "LineDrawer"}],
      "children": [
        {"name": "Wheel", "components": [
            {"type": "RotateByDrag", "axis": "Y", "rotationSpeed": 0.25, "rotationDamping": 90}]},
        {"name": "Plank", "components": [
            {"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}, {"type": "TargetJoint2D"},
            {"type": "DraggableObjectNoReback", "maxForce": 150, "dampingRatio": 0.5,
             "frequency": 2, "isAnchoring": true}]}
      ]
    })",
                                 "field");
    GameObject* root = Instantiate(*level);
    auto* spin = root->transform()->Find("Wheel")->GetComponent<RotateByDrag>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->axis, Axis::Y);
    EXPECT_FLOAT_EQ(spin->rotationSpeed, 0.25f);
    EXPECT_FLOAT_EQ(spin->rotationDamping, 90.0f);
    auto* drag = root->transform()->Find("Plank")->GetComponent<DraggableObjectNoReback>();
    ASSERT_NE(drag, nullptr);
    EXPECT_FLOAT_EQ(drag->maxForce, 150.0f);
    EXPECT_FLOAT_EQ(drag->dampingRatio, 0.5f);
    EXPECT_FLOAT_EQ(drag->frequency, 2.0f);
    EXPECT_TRUE(drag->isAnchoring);
    EXPECT_NE(drag->TargetJoint.get(), nullptr);
    EXPECT_EQ(LineDrawer::Get()->lineRenderer.get(), root->GetComponent<LineRenderer>());
}

}  // namespace
}  // namespace tug
