#pragma once
// A headless world with input and UI on a 1080 x 1920 screen, and helpers to build widgets and
// to press the pointer in screen pixels (y up).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/testing/world_test.h"
#include "engine/ui/ui.h"

namespace tug::testing {

class UIWorldTest : public WorldTest {
  protected:
    void SetUp() override {
        Screen::SetSize(1080, 1920);
        input = &world.AddSystem<InputSystem>();
        ui = &world.AddSystem<UISystem>();
    }

    /// An overlay canvas scaled from a 1080 x 1920 reference (1 unit = 1 pixel here).
    Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* go = GameObject::CreateUI(name);
        auto* canvas = go->AddComponent<Canvas>();
        canvas->sortingOrder = sortingOrder;
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080.0f, 1920.0f};
        return canvas;
    }

    /// A child with a RectTransform of `size` at `position` from the parent's middle.
    static RectTransform* MakeRect(Transform* parent, const std::string& name, Vector2 position,
                                   Vector2 size) {
        GameObject* go = GameObject::CreateUI(name, parent);
        auto* rt = static_cast<RectTransform*>(go->transform());
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return rt;
    }

    static UI::Image* MakeImage(Transform* parent, const std::string& name, Vector2 position,
                                Vector2 size) {
        return MakeRect(parent, name, position, size)->gameObject()->AddComponent<UI::Image>();
    }

    /// An image with a Button that counts its clicks in `clicks`.
    static Button* MakeButton(Transform* parent, const std::string& name, Vector2 position,
                              Vector2 size, int* clicks) {
        UI::Image* image = MakeImage(parent, name, position, size);
        auto* button = image->gameObject()->AddComponent<Button>();
        if (clicks != nullptr) button->onClick.AddListener([clicks] { ++*clicks; });
        return button;
    }

    /// Screen point of a canvas point given from the screen's middle (canvas units = pixels).
    static Vector2 At(Vector2 fromMiddle) { return {540.0f + fromMiddle.x, 960.0f + fromMiddle.y}; }

    void Press(Vector2 screen) {
        input->source().Press(screen);
        world.StepFrames(1);
    }
    void Move(Vector2 screen) {
        input->source().Move(screen);
        world.StepFrames(1);
    }
    void Release() {
        input->source().Release();
        world.StepFrames(1);
    }
    void Tap(Vector2 screen) {
        Press(screen);
        Release();
    }
    void Scroll(float notches) {
        input->source().Scroll(notches);
        world.StepFrames(1);
    }

    InputSystem* input = nullptr;
    UISystem* ui = nullptr;
};

}  // namespace tug::testing
