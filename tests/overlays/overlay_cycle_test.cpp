// The overlays' key shows one overlay at a time: the frame rate, the render statistics, neither.
#include "effects/overlays/overlay_cycle.h"

#include <gtest/gtest.h>

#include "effects/overlays/overlay_components.h"
#include "engine/platform/screen.h"
#include "engine/testing/test_world.h"

namespace tug {
namespace {

TEST(OverlayCycleTest, EachPressShowsTheNextOverlayAloneThenNone) {
    Screen::SetSize(540, 960);
    TestWorld world;
    // As placed in the scene: one object with both overlays, switched off.
    GameObject* overlays = GameObject::Create("Overlays");
    overlays->AddComponent<FPSDisplay>();
    overlays->AddComponent<RenderStatsScript>();
    overlays->SetActive(false);
    world.StepFrames(1);

    const OverlayShown expected[] = {OverlayShown::FrameRate, OverlayShown::RenderStats,
                                     OverlayShown::None, OverlayShown::FrameRate};
    for (OverlayShown shown : expected) {
        CycleOverlays(*overlays);
        world.StepFrames(1);  // no render system here: the frame's labels stay queued
        EXPECT_EQ(ShownOverlay(*overlays), shown);
        EXPECT_EQ(GUI::pendingLabelCount(), shown == OverlayShown::None ? 0 : 1);
    }
}

}  // namespace
}  // namespace tug
