#pragma once
// Fixture for render components: a TestWorld drawing through a recording device of a phone's
// size, with the main camera at (0, 0, -10) showing 10 world units top to bottom.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/register_render_types.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/test_world.h"
#include "tests/render/recording_device.h"

namespace tug::testing {

class RenderWorld : public ::testing::Test {
  protected:
    static constexpr int kWidth = 1080;
    static constexpr int kHeight = 1920;
    /// Pixels per world unit with orthographic size 5 on a 1920-pixel-high screen.
    static constexpr float kPixelsPerUnit = 192.0f;

    RenderWorld() : system(world.AddSystem<RenderSystem>(device)) {
        RegisterRenderTypes();
        Screen::SetSize(kWidth, kHeight);
    }

    Camera* MakeCamera(const std::string& name = "Main Camera",
                       const std::string& tag = "MainCamera") {
        GameObject* object = GameObject::Create(name);
        object->setTag(tag);
        object->transform()->setPosition({0.0f, 0.0f, -10.0f});
        return object->AddComponent<Camera>();
    }

    SpriteRenderer* MakeSprite(const std::string& name, std::shared_ptr<Sprite> sprite,
                               Vector3 position = {}) {
        GameObject* object = GameObject::Create(name);
        object->transform()->setPosition(position);
        auto* renderer = object->AddComponent<SpriteRenderer>();
        renderer->sprite = std::move(sprite);
        return renderer;
    }

    /// One frame of the world, rendered.
    void Frame() { world.StepFrames(1); }

    RecordingDevice device{kWidth, kHeight};
    TestWorld world;
    RenderSystem& system;
};

}  // namespace tug::testing
