// A level-list screen (a scroll view with a grid of rounded buttons, each with a number label)
// through the UI system on the null backend: layout and drawing, the pointer raycast, and a
// whole idle frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/render/null_render_device.h"
#include "engine/ui/ui.h"

namespace tug {
namespace {

// Three timings run over the same fixture, whose constructor builds the whole screen and runs two
// frames before the caller's loop starts. The first calls layout and drawing directly on the UI
// system, with the drawing bracketed by the device's frame calls; the second asks the event system
// what lies under one fixed point; the third runs the world's full frame. Each benchmark builds
// its own fixture, and the argument is the number of buttons, which is also the item count
// reported per iteration.
struct ListScreen {
    explicit ListScreen(int items) : device(1080, 1920), world(std::make_unique<FixedStepClock>()) {
        Screen::SetSize(1080, 1920);
        world.AddSystem<InputSystem>();
        ui = &world.AddSystem<UISystem>(&device);
        GameObject* root = GameObject::CreateUI("Canvas");
        root->AddComponent<Canvas>();
        auto* scaler = root->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
        // Equal to the screen size set above, so one canvas unit comes out as one pixel.
        scaler->referenceResolution = {1080, 1920};
        GameObject* view = GameObject::CreateUI("View", root->transform());
        auto* viewRect = static_cast<RectTransform*>(view->transform());
        viewRect->sizeDelta = {900, 1500};
        view->AddComponent<UI::Image>();
        view->AddComponent<RectMask2D>();
        auto* scroll = view->AddComponent<ScrollRect>();
        GameObject* content = GameObject::CreateUI("Content", view->transform());
        auto* contentRect = static_cast<RectTransform*>(content->transform());
        // Anchored along the full width of the view's top edge with the pivot on top, so the
        // content grows downwards as rows are added.
        contentRect->anchorMin = {0, 1};
        contentRect->anchorMax = {1, 1};
        contentRect->pivot = {0.5f, 1};
        auto* grid = content->AddComponent<GridLayoutGroup>();
        grid->constraint = GridConstraint::FixedColumnCount;
        grid->constraintCount = 4;
        // Four columns take 4 * 200 + 3 * 20 = 860 units, which fits the 900 wide view.
        grid->cellSize = {200, 200};
        grid->spacing = {20, 20};
        // The height follows the rows: 60 items make 15 rows, 15 * 200 + 14 * 20 = 3280 units, and
        // 300 items make 75 rows, 16480 units. Both exceed the 1500 high view, so part of the list
        // lies outside the mask.
        content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
        scroll->content = contentRect;
        scroll->horizontal = false;
        auto rounded = Sprite::Shape(SpriteShape::RoundedRectangle, 0.3f);
        for (int i = 0; i < items; ++i) {
            GameObject* item =
                GameObject::CreateUI("Item" + std::to_string(i), content->transform());
            item->AddComponent<UI::Image>()->sprite = rounded;
            item->AddComponent<Button>();
            GameObject* label = GameObject::CreateUI("Label", item->transform());
            auto* labelRect = static_cast<RectTransform*>(label->transform());
            labelRect->anchorMin = {0, 0};
            labelRect->anchorMax = {1, 1};
            labelRect->sizeDelta = {0, 0};
            auto* text = label->AddComponent<Text>();
            text->setText(std::to_string(i + 1));
            text->fontSize = 64;
            text->alignment = TextAnchor::MiddleCenter;
            text->raycastTarget = false;
        }
        world.RunFrames(2);
    }
    // Declared before world: members are built in this order and destroyed in reverse, so the
    // device outlives the world whose UI system was given its address.
    NullRenderDevice device;
    World world;
    UISystem* ui = nullptr;
};

void BM_LayoutAndDrawList(benchmark::State& state) {
    ListScreen screen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        screen.ui->Layout();
        screen.device.BeginFrame(Color::black());
        screen.ui->Draw(screen.device);
        screen.device.EndFrame();
        benchmark::DoNotOptimize(screen.device.lastFrameStats());
    }
    state.counters["drawCalls"] = screen.device.lastFrameStats().drawCalls;
    state.counters["triangles"] = screen.device.lastFrameStats().triangles;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutAndDrawList)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_RaycastList(benchmark::State& state) {
    ListScreen screen(static_cast<int>(state.range(0)));
    // Declared outside the loop so its storage can be reused from one raycast to the next.
    std::vector<RaycastResult> hits;
    for (auto _ : state) {
        screen.ui->eventSystem().RaycastAll({540.0f, 1500.0f}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaycastList)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameWithList(benchmark::State& state) {
    ListScreen screen(static_cast<int>(state.range(0)));
    for (auto _ : state) screen.world.Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IdleFrameWithList)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tug
