#pragma once
// A headless world with physics, pointer input and a main camera for the drag components:
// 540 x 960 screen, camera at (0, 0, -10) with half-height 5, so 96 pixels per world unit and the
// world origin at screen (270, 480). Pointer helpers take world points.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics2d_system.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/testing/world_test.h"

namespace tug::testing {

class DragWorldTest : public WorldTest {
  protected:
    static constexpr float kPixelsPerUnit = 96.0f;

    void SetUp() override {
        Screen::SetSize(540, 960);
        input = &world.AddSystem<InputSystem>();
        world.AddSystem<Physics2DSystem>();
        GameObject* eye = GameObject::Create("Main Camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({0.0f, 0.0f, -10.0f});
        eye->AddComponent<Camera>()->orthographicSize = 5.0f;
    }

    static Vector2 ScreenOf(Vector2 worldPoint) {
        return {270.0f + worldPoint.x * kPixelsPerUnit, 480.0f + worldPoint.y * kPixelsPerUnit};
    }
    /// The pointer goes down at `at` and one frame runs (the press frame: no drag tick yet).
    void Press(Vector2 at) {
        input->source().Press(ScreenOf(at));
        world.StepFrames(1);
    }
    /// The pointer moves to `at`; one frame runs.
    void MoveTo(Vector2 at) {
        input->source().Move(ScreenOf(at));
        world.StepFrames(1);
    }
    /// The pointer lifts where it is; one frame runs.
    void Release() {
        input->source().Release();
        world.StepFrames(1);
    }

    InputSystem* input = nullptr;
};

}  // namespace tug::testing
