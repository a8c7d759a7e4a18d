// The primary pointer in a headless world: per-frame latching, keys and touches, and the
// collider messages (down, a drag tick every held frame, up wherever the pointer is).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/platform/platform_event.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/world_test.h"

namespace tug {
namespace {

/// Counts the collider messages its object gets, with the frame of each.
class PointerRecorder : public Component {
  public:
    void OnMouseDown() override { downs.push_back(Time::frameCount()); }
    void OnMouseDrag() override { drags.push_back(Time::frameCount()); }
    void OnMouseUp() override { ups.push_back(Time::frameCount()); }
    std::vector<std::int64_t> downs;
    std::vector<std::int64_t> drags;
    std::vector<std::int64_t> ups;
};

/// Reads the Input facade in Update, as game code does.
class InputReader : public Component {
  public:
    void Update() override {
        seen.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0),
                        Input::GetMouseButtonUp(0), Input::mousePosition().xy()});
    }
    struct Sample {
        bool down, held, up;
        Vector2 position;
    };
    std::vector<Sample> seen;
};

// 540 x 960 screen, camera at the origin with half-height 5: 96 pixels per unit, the world
// origin at screen (270, 480).
constexpr float kPixelsPerUnit = 96.0f;
Vector2 ScreenOf(Vector2 world) {
    return {270.0f + world.x * kPixelsPerUnit, 480.0f + world.y * kPixelsPerUnit};
}

class InputTest : public WorldTest {
  protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        input = &world.AddSystem<InputSystem>();
        world.AddSystem<Physics2DSystem>();
        GameObject* eye = GameObject::Create("Main Camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({0.0f, 0.0f, -10.0f});
        eye->AddComponent<Camera>()->orthographicSize = 5.0f;
    }

    /// A 1 x 1 box at `at` (z too) with a recorder.
    PointerRecorder* Box(const std::string& name, Vector3 at) {
        GameObject* box = GameObject::Create(name);
        box->transform()->setPosition(at);
        box->AddComponent<BoxCollider2D>();
        return box->AddComponent<PointerRecorder>();
    }

    PointerSource& pointer() { return input->source(); }

    InputSystem* input = nullptr;
};

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesShowOnSuccessiveFrames) {
    auto* reader = GameObject::Create("Reader")->AddComponent<InputReader>();
    world.StepFrames(1);
    reader->seen.clear();
    pointer().Press(100, 200);
    pointer().Release();
    world.StepFrames(3);
    ASSERT_EQ(reader->seen.size(), 3u);
    EXPECT_TRUE(reader->seen[0].down && reader->seen[0].held && !reader->seen[0].up);
    EXPECT_TRUE(!reader->seen[1].down && !reader->seen[1].held && reader->seen[1].up);
    EXPECT_TRUE(!reader->seen[2].down && !reader->seen[2].held && !reader->seen[2].up);
    EXPECT_EQ(reader->seen[0].position, (Vector2{100, 200}));
}

TEST_F(InputTest, WindowEventsCountRowsFromTheBottom) {
    PlatformEvent down;
    down.type = PlatformEventType::PointerDown;
    down.position = {10.0f, 60.0f};  // 60 px below the top of a 960 px screen
    pointer().Feed(down, 960);
    world.StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector3{10.0f, 900.0f, 0.0f}));

    PlatformEvent wheel;
    wheel.type = PlatformEventType::Wheel;
    wheel.wheelDelta = -2.0f;
    pointer().Feed(wheel, 960);
    world.StepFrames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{0.0f, -2.0f}));
    world.StepFrames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), (Vector2{}));
}

TEST_F(InputTest, KeysByNameWithoutCase) {
    pointer().Key("Escape", true);
    world.StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown("escape"));
    EXPECT_TRUE(Input::GetKey("ESCAPE"));
    world.StepFrames(1);
    EXPECT_FALSE(Input::GetKeyDown("escape"));
    EXPECT_TRUE(Input::GetKey("escape"));
    pointer().Key("Escape", false);
    world.StepFrames(1);
    EXPECT_TRUE(Input::GetKeyUp("escape"));
    EXPECT_FALSE(Input::GetKey("escape"));
}

TEST_F(InputTest, AFingerIsTheFirstTouchAndTheMouseIsNone) {
    pointer().Press(50, 50, /*touch=*/true);
    world.StepFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    world.StepFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    pointer().Move(60, 50);
    world.StepFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{10, 0}));
    pointer().Release();
    world.StepFrames(1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    world.StepFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);

    pointer().Press(50, 50);  // the mouse
    world.StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, DragTicksKeepComingWhileThePointerIsHeldStill) {
    PointerRecorder* box = Box("Box", {0, 0, 0});
    world.StepFrames(1);
    pointer().Press(ScreenOf({0, 0}));
    world.StepFrames(1);
    const std::int64_t pressFrame = Time::frameCount();
    world.StepFrames(5);  // held, not moving
    ASSERT_EQ(box->downs.size(), 1u);
    EXPECT_EQ(box->downs[0], pressFrame);
    ASSERT_EQ(box->drags.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(box->drags[i], pressFrame + 1 + i);
    EXPECT_TRUE(box->ups.empty());
}

TEST_F(InputTest, AReleaseOffTheObjectStillEndsTheDrag) {
    PointerRecorder* box = Box("Box", {0, 0, 0});
    world.StepFrames(1);
    pointer().Press(ScreenOf({0, 0}));
    world.StepFrames(2);
    pointer().Move(ScreenOf({2.5f, 3.0f}));  // far off the box
    world.StepFrames(2);
    pointer().Release();
    world.StepFrames(3);
    EXPECT_EQ(box->downs.size(), 1u);
    EXPECT_EQ(box->drags.size(), 3u);  // the frame after the press, and the two off it
    EXPECT_EQ(box->ups.size(), 1u);
    EXPECT_EQ(input->pressedObject(), nullptr);
}

TEST_F(InputTest, APressThatMissesEveryColliderStartsNothing) {
    PointerRecorder* box = Box("Box", {0, 0, 0});
    world.StepFrames(1);
    pointer().Press(ScreenOf({-2.0f, -2.0f}));
    world.StepFrames(1);
    pointer().Move(ScreenOf({0, 0}));  // sliding onto the box while held starts nothing either
    world.StepFrames(3);
    pointer().Release();
    world.StepFrames(1);
    EXPECT_TRUE(box->downs.empty());
    EXPECT_TRUE(box->drags.empty());
    EXPECT_TRUE(box->ups.empty());
}

TEST_F(InputTest, NothingMoreGoesToAPressedObjectThatWasDestroyed) {
    PointerRecorder* box = Box("Box", {0, 0, 0});
    PointerRecorder* other = Box("Other", {3, 0, 0});
    world.StepFrames(1);
    pointer().Press(ScreenOf({0, 0}));
    world.StepFrames(2);
    ASSERT_EQ(box->drags.size(), 1u);
    Destroy(box->gameObject());
    world.StepFrames(2);
    pointer().Release();
    world.StepFrames(1);
    EXPECT_EQ(input->pressedObject(), nullptr);
    EXPECT_TRUE(other->downs.empty() && other->drags.empty() && other->ups.empty());
}

TEST_F(InputTest, IgnoreRaycastLayerIsNeverPicked) {
    PointerRecorder* box = Box("Box", {0, 0, 0});
    box->gameObject()->setLayer(2);
    world.StepFrames(1);
    pointer().Press(ScreenOf({0, 0}));
    world.StepFrames(2);
    EXPECT_TRUE(box->downs.empty());
}

struct PickCase {
    const char* name;
    // Two overlapping boxes, "A" created first: layer name, order, z of each.
    const char* layerA;
    int orderA;
    float zA;
    const char* layerB;
    int orderB;
    float zB;
    bool rendererA;
    bool rendererB;
    const char* expected;
};

class TopmostPick : public InputTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(TopmostPick, TheTopmostColliderTakesThePress) {
    const PickCase& c = GetParam();
    PointerRecorder* a = Box("A", {0, 0, c.zA});
    PointerRecorder* b = Box("B", {0.2f, 0, c.zB});
    if (c.rendererA) {
        auto* r = a->gameObject()->AddComponent<SpriteRenderer>();
        r->sortingLayerName = c.layerA;
        r->sortingOrder = c.orderA;
    }
    if (c.rendererB) {
        auto* r = b->gameObject()->AddComponent<SpriteRenderer>();
        r->sortingLayerName = c.layerB;
        r->sortingOrder = c.orderB;
    }
    world.StepFrames(1);
    pointer().Press(ScreenOf({0.1f, 0}));
    world.StepFrames(1);
    const std::string picked = !a->downs.empty() ? "A" : (!b->downs.empty() ? "B" : "none");
    EXPECT_EQ(picked, c.expected);
    EXPECT_EQ(a->downs.size() + b->downs.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopmostPick,
    ::testing::Values(
        PickCase{"HigherLayerWins", "Foreground", 0, 0, "Default", 9, 0, true, true, "A"},
        PickCase{"HigherOrderWins", "Default", 1, 0, "Default", 3, 0, true, true, "B"},
        PickCase{"NearerZWins", "Default", 0, -1, "Default", 0, 0, true, true, "A"},
        PickCase{"NewestWinsATie", "Default", 0, 0, "Default", 0, 0, true, true, "B"},
        PickCase{"NoRendererIsDefaultZero", "Default", 1, 0, "Default", 0, 0, true, false, "A"},
        PickCase{"BelowDefaultLosesToNone", "Background", 5, 0, "Default", 0, 0, true, false, "B"}),
    [](const auto& p) { return std::string(p.param.name); });

// An overlay over the whole game (a full-screen ad) takes the pointer: the game sees a release of
// the press it held, nothing while the overlay is up, and not the rest of a press the overlay took.
TEST_F(InputTest, AnOverlayTakesThePointerAndKeepsThePressItTook) {
    auto* reader = GameObject::Create("Reader")->AddComponent<InputReader>();
    PointerRecorder* box = Box("Box", {0.0f, 0.0f, 0.0f});
    bool up = false;
    std::vector<bool> overlaySawPress;
    input->SetOverlay([&](const PointerFrame& real) {
        if (up) overlaySawPress.push_back(real.pressed);
        return up;
    });
    const Vector2 centre = ScreenOf({0.0f, 0.0f});
    pointer().Press(centre.x, centre.y);
    world.StepFrames(2);
    up = true;  // the overlay comes up while the game holds the press
    world.StepFrames(1);
    pointer().Release();
    pointer().Press(centre.x, centre.y);  // a press on the overlay...
    world.StepFrames(2);
    up = false;  // ...closes it; the finger is still down
    world.StepFrames(2);
    pointer().Release();
    world.StepFrames(1);
    pointer().Press(centre.x, centre.y);  // the game's again
    world.StepFrames(1);

    std::string seen;  // d: down, h: held, u: up, .: nothing, one per frame
    for (const auto& s : reader->seen) seen += s.down ? 'd' : s.up ? 'u' : s.held ? 'h' : '.';
    EXPECT_EQ(seen, "dhu.....d");
    EXPECT_EQ(box->downs.size(), 2u);
    EXPECT_EQ(box->ups.size(), 1u) << "the game's first press ended when the overlay came up";
    EXPECT_EQ(overlaySawPress, (std::vector<bool>{false, false, true}));
}

}  // namespace
}  // namespace tug
