/*
 * Checks the loading screen from the percentage text to the switch to the home screen. Build makes
 * the services and the scene in code and fills the slider, text and loading pointers, so a fixture
 * test calls it before anything else. The bar begins in Start, which needs one more frame, and
 * moves in two stretches around a pause of random length. The tests read that length from the
 * component and derive their expected times from it.
 */
#include <gtest/gtest.h>

#include "app/loading_ui_manager.h"
#include "engine/core/scene.h"
#include "engine/math/random.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "monetisation/app_open_ad_manager.h"
#include "monetisation/remote_config_control.h"
#include "tests/app/screen_fixture.h"

namespace tug {
namespace {

// A half goes to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14, where rounding halves up
// would give 13 for the first. The last case reaches the same 12.5 through a longer bar, 0.75 / 6
// = 0.125.
TEST(LoadingTextTest, RoundsHalfToEvenAndStaysWithinTheBar) {
    struct Case {
        float value, max;
        const char* text;
    };
    for (Case c : {Case{0.125f, 1.0f, "Loading 12%"}, Case{0.135f, 1.0f, "Loading 14%"},
                   Case{0.0f, 6.0f, "Loading 0%"}, Case{6.0f, 6.0f, "Loading 100%"},
                   Case{0.75f, 6.0f, "Loading 12%"}}) {
        EXPECT_EQ(LoadingText(c.value, c.max), c.text) << c.value;
    }
}

// The loading scene as the game builds it, with the screens it loads made in code.
class LoadingScreenTest : public ScreenTest {
  protected:
    void Build(int timeLoadStartapp) {
        // A fixed seed makes the random pause the same in every run.
        Random::InitState(7);
        // The services exist before the scene is loaded, so the loading component can read the
        // remote length when it starts.
        GameObject* services = GameObject::Create("Services");
        services->AddComponent<RemoteConfigControl>()->time_load_startapp = timeLoadStartapp;
        services->AddComponent<AppOpenAdManager>();
        AddScreenScene("Home", false);
        AddScreenScene("Gameplay", false);
        world.RegisterScene("Loading", [this](Scene&) {
            GameObject::Create("Screens")->AddComponent<ScreenManager>()->Scenes = {"Home",
                                                                                    "Gameplay"};
            GameObject* root = GameObject::CreateUI("[Root]");
            slider = GameObject::CreateUI("Bar", root->transform())->AddComponent<Slider>();
            text = GameObject::CreateUI("Text", root->transform())->AddComponent<Text>();
            loading = root->AddComponent<LoadingUIManager>();
            // The references are set after AddComponent, which is early enough because they are
            // first needed in Start, a frame later.
            loading->loadingVisual = slider;
            loading->loadingText = text;
        });
        world.LoadScene("Loading", LoadSceneMode::Additive);
    }

    Slider* slider = nullptr;
    Text* text = nullptr;
    LoadingUIManager* loading = nullptr;
};

TEST_F(LoadingScreenTest, DefaultBarTimelineToTheHomeScreen) {
    Build(6);
    world.StepFrames(1);  // Start: the bar begins
    const float r = loading->pause();
    ASSERT_GE(r, 0.2f);
    ASSERT_LE(r, 0.6f);
    EXPECT_FLOAT_EQ(slider->maxValue(), 6.0f);
    EXPECT_EQ(text->text(), "Loading 0%");

    int maxPercentSeen = 0;
    // For 6 s the stretches are 60% and 40%, 3.6 s and 2.4 s. With a pause of 0.4 s, for example,
    // the bar is full after 6.4 s.
    const double barEnd = 3.6 + r + 2.4;  // seconds of bar movement after Start
    // The extra 0.3 s ends inside the closing 0.4 s pause; the 0.15 s stepped later carries the
    // test past it.
    while (world.time().time < barEnd + 0.3) {
        world.StepFrames(1);
        // Skips the eight characters of "Loading " and lets stoi stop at the percent sign.
        int percent = std::stoi(text->text().substr(8));
        EXPECT_GE(percent, maxPercentSeen);
        EXPECT_LE(percent, 100);
        maxPercentSeen = percent;
    }
    EXPECT_EQ(text->text(), "Loading 100%");
    EXPECT_FALSE(loading->animated());  // the closing 0.4 s pause
    world.Step(0.15);
    EXPECT_TRUE(loading->animated());
    EXPECT_FALSE(AppOpenAdManager::instance->isStart);  // no ad: the gate ran at once

    // 3 s of real time, then half of the 1 s white transition: "Loading" goes, Home shows.
    world.Step(3.0 + 0.45);
    EXPECT_NE(SceneManager::GetSceneByName("Loading"), nullptr);
    EXPECT_FALSE(Root("Home")->activeSelf());
    world.Step(0.1);
    EXPECT_TRUE(Root("Home")->activeSelf());
    // Home is shown first and the old scene is gone shortly after, so the unload gets its own
    // step.
    world.Step(0.1);
    EXPECT_EQ(SceneManager::GetSceneByName("Loading"), nullptr);
}

// The drawn r is both the length of the pause and the value the bar waits at. The marks are r at
// 0.6 s, the pause until 0.6 + r, full 0.4 s later and done after another 0.4 s.
TEST_F(LoadingScreenTest, OneSecondBarReachesRThenFullOnTime) {
    Build(1);
    world.StepFrames(1);
    const float r = loading->pause();
    EXPECT_FLOAT_EQ(slider->maxValue(), 1.0f);
    // Frames are 1/60 s; step until the bar's own clock reaches each mark.
    auto stepTo = [&](float seconds) {
        // The check for an active bar ends the loop when the bar finishes, and the small tolerance
        // keeps rounding in the summed frame times from costing an extra frame.
        while (loading->bar().IsActive() && loading->bar().Elapsed() < seconds - 1e-5f)
            world.StepFrames(1);
    };
    stepTo(0.3f);
    EXPECT_GT(slider->value(), 0.0f);
    EXPECT_LT(slider->value(), r);
    stepTo(0.6f);
    EXPECT_NEAR(slider->value(), r, 1e-4f);
    // One frame before the pause ends, so the value must not have moved yet.
    stepTo(0.6f + r - 1.0f / 60.0f);
    EXPECT_NEAR(slider->value(), r, 1e-4f);  // the pause
    stepTo(0.6f + r + 0.4f);
    EXPECT_NEAR(slider->value(), 1.0f, 1e-4f);
    EXPECT_FALSE(loading->animated());
    stepTo(0.6f + r + 0.8f);
    EXPECT_TRUE(loading->animated());
}

TEST_F(LoadingScreenTest, NonPositiveRemoteLengthUsesTwoSeconds) {
    Build(0);
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(loading->loadDuration(), 2.0f);
    EXPECT_FLOAT_EQ(slider->maxValue(), 2.0f);
}

}  // namespace
}  // namespace tug
