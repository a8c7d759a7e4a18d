/*
 * Runs the two on-screen overlays as components in a stepped test world and checks the text, font
 * and rectangle of their labels, the queue those labels land in, and the counters behind the
 * statistics. Counter values come either from recorded renderer statistics or from a reader
 * injected by a test, which makes it possible to imitate a missing counter. The label text depends
 * on frames already stepped, so each check on it follows a step.
 */
#include "effects/overlays/overlay_components.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/screen.h"
#include "engine/testing/test_world.h"

namespace tug {
namespace {

class OverlayComponentsTest : public ::testing::Test {
  protected:
    // The expected fonts follow from this height: 2400 * 2 / 100 = 48 for the rate and 2400 * 2 /
    // 120 = 40 for the statistics.
    OverlayComponentsTest() { Screen::SetSize(1080, 2400); }
    TestWorld world_;
};

TEST_F(OverlayComponentsTest, FPSDisplayShowsTheSmoothedRateAndPauses) {
    auto* fps = GameObject::Create("FPS")->AddComponent<FPSDisplay>();
    fps->color = {0, 1, 0, 1};
    world_.Step(3.0);  // 60 Hz frames: the smoothed time settles on 1/60 s
    OverlayLabel label = fps->Label();
    EXPECT_EQ(label.text, "16.7 ms / 60 fps)");
    EXPECT_EQ(label.style.fontSize, 48);
    EXPECT_EQ(label.rect, (Rect{0, 0, 1080, 48}));
    EXPECT_EQ(label.style.alignment, TextAnchor::UpperRight);
    EXPECT_EQ(label.style.textColor, (Color{0, 1, 0, 1}));

    // The scale is set through the static Time class, not on world_, so it is put back to 1 below.
    Time::setTimeScale(0.0f);
    world_.StepFrames(1);
    EXPECT_EQ(fps->Label().text, "Pause");
    Time::setTimeScale(1.0f);
}

TEST_F(OverlayComponentsTest, BothOverlaysQueueALabelEveryFrame) {
    GameObject::Create("FPS")->AddComponent<FPSDisplay>();
    GameObject::Create("Stats")->AddComponent<RenderStatsScript>();
    world_.StepFrames(1);  // no render system here: the labels stay queued
    EXPECT_EQ(GUI::pendingLabelCount(), 2);
}

TEST(RenderStatsCountersTest, PlatformCountersReadTheRenderersStatisticsAndMemory) {
    RenderStatistics::Record({.drawCalls = 7, .vertices = 1200, .triangles = 400});
    using C = StatsCounterCategory;
    EXPECT_EQ(RenderStatsScript::ReadPlatformCounter({"Draw Calls Count", C::Render, 1}), 7);
    EXPECT_EQ(RenderStatsScript::ReadPlatformCounter({"Vertices Count", C::Render, 1}), 1200);
    EXPECT_EQ(RenderStatsScript::ReadPlatformCounter({"Triangles Count", C::Render, 1}), 400);
    const auto memory =
        RenderStatsScript::ReadPlatformCounter({"System Used Memory", C::Memory, 1});
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(*memory, 1 << 20);
    EXPECT_FALSE(RenderStatsScript::ReadPlatformCounter({"GC Reserved Memory", C::Memory, 1}));
}

TEST_F(OverlayComponentsTest, RenderStatsReadsOnlyTheRecordersItStarted) {
    GameObject* object = GameObject::Create("Stats");
    // Kept inactive while the switches and the reader are set, because activation is what starts
    // the recorders.
    object->SetActive(false);
    auto* stats = object->AddComponent<RenderStatsScript>();
    stats->drawCall = stats->triangles = stats->memory = true;
    std::map<std::string, std::int64_t> counters = {
        {"Draw Calls Count", 17}, {"SetPass Calls Count", 3}, {"System Used Memory", 5 << 20}};
    stats->SetCounterReader([&](const StatsRecorderInfo& recorder) -> std::optional<std::int64_t> {
        auto it = counters.find(recorder.counter);
        if (it == counters.end()) return std::nullopt;  // no such counter: not valid
        return it->second;
    });
    object->SetActive(true);
    // Three recorders although the map has no triangles counter: a missing counter shows up when
    // it is read, not at the start.
    EXPECT_EQ(stats->recorders().size(), 3u);
    // One frame of 1/60 s moves the smoothed time a tenth of the way from 0, to 1/600 s, hence 600
    // FPS.
    world_.StepFrames(1);
    // SetPass is not switched on; triangles has no valid recorder.
    EXPECT_EQ(stats->statsText.substr(stats->statsText.find("FPS")),
              "FPS: 600\nDraw Calls: 17\nSystem Memory: 5 MB\n");
    const OverlayLabel label = stats->Label();
    EXPECT_EQ(label.style.fontSize, 40);
    EXPECT_EQ(label.rect, (Rect{10, 10, 300, 360}));
    EXPECT_EQ(label.style.textColor, (Color{1, 0, 0, 1}));

    object->SetActive(false);
    EXPECT_TRUE(stats->recorders().empty());
}

}  // namespace
}  // namespace tug
