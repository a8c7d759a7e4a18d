// Levels 2 and 5 played in a headless gameplay screen through the real game manager: level 5
// waits for the player (the ball stays on its door), its ball knocks when it hits something,
// and level 2's lid springs back to its place under the ball after a drag.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/audio/audio_assets.h"
#include "engine/core/template.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "game/level_manager.h"
#include "mechanics/detect/detect_types.h"
#include "mechanics/fitting/fitting_types.h"
#include "mechanics/stick/stick_types.h"
#include "tests/behaviours/behaviour_fixture.h"

namespace tug::testing {
namespace {

class EarlyLevelTest : public BehaviourTest {
  protected:
    EarlyLevelTest() {
        world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "content");
        InstallAudioAssetLoaders(World::ContentRoot());
        RegisterFittingTypes();
        RegisterDetectTypes();
        RegisterStickTypes();
        // The level's own start controller takes over.
        DestroyImmediate(world.Find("Start"));
    }

    /// Builds level `level` through the game manager and taps its start object.
    void StartLevel(int level) {
        char path[32];
        std::snprintf(path, sizeof path, "levels/level_%02d", level);
        Level entry;
        entry.LevelPrefab = Template::Load(path);
        ASSERT_TRUE(entry.LevelPrefab) << path;
        auto catalogue = std::make_shared<LevelSO>();
        catalogue->Levels.assign(static_cast<std::size_t>(level), entry);
        LevelManager::Get()->Data = catalogue;
        GameManager::LevelSelected = level;
        GameManager::Get()->InitializeLevel(false);
        world.StepFrames(2);
        Press({0.0f, -1.9f});
        Release();
        world.Step(1.8);
    }

    Vector2 PositionOf(const char* name) const {
        GameObject* object = GameObject::Find(name);
        EXPECT_NE(object, nullptr) << name;
        return object != nullptr ? object->transform()->position().xy() : Vector2{};
    }

    /// A press at `from` moved in a straight line to `to` over `seconds`, then lifted.
    void Drag(Vector2 from, Vector2 to, float seconds) {
        Press(from);
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int i = 1; i <= frames; ++i) {
            MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
        }
        Release();
    }
};

TEST_F(EarlyLevelTest, LevelFiveKeepsTheBallOnTheDoorUntilThePropIsPulled) {
    StartLevel(5);
    const Vector2 ballAtStart = PositionOf("Ball");
    world.Step(15.0);
    // Still on the door: at its height and short of its free end.
    const Vector2 ball = PositionOf("Ball");
    EXPECT_NEAR(ball.y, ballAtStart.y, 0.1f);
    EXPECT_LT(ball.x, 0.62f);
    EXPECT_EQ(LevelsWon(), 0);
    // The prop pulled out to the right, as in the recorded solution.
    Drag(PositionOf("Prop"), {2.3f, -1.2f}, 0.8f);
    world.Step(8.0);
    EXPECT_EQ(LevelsWon(), 1);
}

TEST_F(EarlyLevelTest, TheBallKnocksWhenItHitsSomething) {
    StartLevel(5);
    world.Step(5.0);  // it rolls gently against the pin: too slow for a knock
    const int resting = SoundsPlayed("knock");
    EXPECT_EQ(resting, 0);
    Drag(PositionOf("Prop"), {2.3f, -1.2f}, 0.8f);
    world.Step(3.0);  // and drops into the basket
    EXPECT_GT(SoundsPlayed("knock"), resting);
}

TEST_F(EarlyLevelTest, LevelTwoLidRestsWhereItStartedAfterADrag) {
    StartLevel(2);
    const Vector2 lidAtStart = PositionOf("Lid");
    // A short pull aside that leaves the ball on the lid.
    Drag(lidAtStart, lidAtStart + Vector2{0.3f, 0.0f}, 0.3f);
    world.Step(4.0);
    const Vector2 lid = PositionOf("Lid");
    EXPECT_NEAR(lid.x, lidAtStart.x, 0.05f);
    EXPECT_NEAR(lid.y, lidAtStart.y, 0.05f);  // 5 px on a 540 x 960 screen
    EXPECT_EQ(LevelsWon(), 0);
}

}  // namespace
}  // namespace tug::testing
