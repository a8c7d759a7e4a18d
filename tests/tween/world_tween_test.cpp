/*
 * Steps a test world that holds a TweenSystem by hand and checks how far a tween gets, that it
 * stops at time scale zero and that it ends with its object.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/testing/world_test.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_system.h"

namespace tug {
namespace {

class WorldTweenTest : public WorldTest {
  protected:
    WorldTweenTest() { world.AddSystem<TweenSystem>(); }
};

TEST_F(WorldTweenTest, ScaleShortcutRunsOnTheWorldClockAndStopsAtTimeScaleZero) {
    GameObject* box = GameObject::Create("Box");
    // Linear easing from scale 1 to 2 over one second puts the half-way value at 1.5.
    DOScale(box->transform(), 2.0f, 1.0f).SetEase(Ease::Linear);
    world.StepFrames(30);  // made between frames, it advances from the next frame on
    EXPECT_NEAR(box->transform()->localScale().x, 1.5f, 1e-4f);
    Time::setTimeScale(0.0f);
    world.StepFrames(30);
    EXPECT_NEAR(box->transform()->localScale().x, 1.5f, 1e-4f);
    Time::setTimeScale(1.0f);
    // Half a second is left, so a whole second overruns the end and must stop at 2.
    world.Step(1.0);
    EXPECT_FLOAT_EQ(box->transform()->localScale().x, 2.0f);
}

TEST_F(WorldTweenTest, TweenDiesWithItsObject) {
    GameObject* box = GameObject::Create("Box");
    Tween t = DOMoveX(box->transform(), 5.0f, 1.0f);
    world.StepFrames(2);
    Destroy(box);
    // Nothing kills the tween by hand; losing its target ends it.
    world.StepFrames(2);
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace tug
