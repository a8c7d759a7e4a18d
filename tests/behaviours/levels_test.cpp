// Levels 24 to 30 played in a headless gameplay screen through the real game manager: each is
// won by its moves and not won when left alone for 15 s. The moves are those of
// content/solutions/level_NN.script, in world units.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_assets.h"
#include "engine/core/template.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "game/level_manager.h"
#include "mechanics/detect/detect_types.h"
#include "mechanics/fitting/fitting_types.h"
#include "mechanics/water/water_spawner.h"
#include "tests/behaviours/behaviour_fixture.h"

namespace tug::testing {
namespace {

/// One step of a solution: a press at the first point that moves in straight lines through the
/// others, `seconds` for each stretch, stays at the last `hold` seconds and lifts; then `wait`
/// seconds pass.
struct Move {
    std::vector<Vector2> points;
    float seconds = 0.5f;
    float hold = 0.0f;
    float wait = 0.5f;
};

struct LevelCase {
    int level;
    std::vector<Move> moves;
};

std::string NameOf(const LevelCase& c) {
    return "level_" + std::to_string(c.level);
}
void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << NameOf(c);
}

class LevelPlayTest : public BehaviourTest, public ::testing::WithParamInterface<LevelCase> {
  protected:
    LevelPlayTest() {
        world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "content");
        InstallAudioAssetLoaders(World::ContentRoot());
        RegisterFittingTypes();
        RegisterDetectTypes();
        RegisterWaterSpawnerTypes();
        // The level's own start controller takes over.
        DestroyImmediate(world.Find("Start"));
    }

    /// Builds level `level` through the game manager (the catalogue holds it at its number)
    /// and taps its start object.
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

    void Play(const Move& m) {
        Press(m.points.front());
        const int frames = std::max(1, static_cast<int>(std::lround(m.seconds * 60.0f)));
        for (std::size_t p = 1; p < m.points.size(); ++p) {
            const Vector2 from = m.points[p - 1];
            const Vector2 to = m.points[p];
            for (int i = 1; i <= frames; ++i) {
                MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            }
        }
        if (m.hold > 0.0f) world.Step(m.hold);
        Release();
        if (m.wait > 0.0f) world.Step(m.wait);
    }
};

TEST_P(LevelPlayTest, WonByItsMoves) {
    LogCapture log;
    StartLevel(GetParam().level);
    for (const Move& m : GetParam().moves) Play(m);
    world.Step(8.0);
    EXPECT_EQ(LevelsWon(), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "' has no"), 0);
}

TEST_P(LevelPlayTest, NotWonWhenLeftAlone) {
    StartLevel(GetParam().level);
    world.Step(15.0);
    EXPECT_EQ(LevelsWon(), 0);
    EXPECT_FALSE(CompletePictureShown());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelPlayTest,
    ::testing::Values(
        // The crate lifted over the beam's end and set down in the middle.
        LevelCase{24, {{{{-2.3f, -3.2f}, {-2.3f, -0.6f}, {0.0f, -1.0f}}, 0.8f, 0.8f, 4.0f}}},
        // The weight pulled up to the left and let go.
        LevelCase{25, {{{{0.0f, 0.6f}, {-1.4f, 1.5f}, {-2.2f, 3.0f}}, 0.6f, 0.4f, 4.0f}}},
        // The arrow drawn straight down past the green line.
        LevelCase{26, {{{{0.0f, -0.77f}, {0.0f, -2.47f}}, 0.8f, 0.3f, 3.0f}}},
        // The shelf under the cheese pulled aside and held.
        LevelCase{27, {{{{2.1f, 2.2f}, {0.6f, 2.2f}}, 0.5f, 1.0f, 6.0f}}},
        // The leaves held at the giraffe's mouth.
        LevelCase{
            28,
            {{{{-1.8f, -3.18f}, {-1.0f, 1.0f}, {-0.5f, 2.9f}, {0.3f, 2.4f}}, 0.5f, 2.8f, 3.0f}}},
        // The valve lifted over the pipe and set down in its socket.
        LevelCase{
            29, {{{{2.2f, -3.2f}, {2.3f, 3.9f}, {-2.0f, 3.9f}, {-2.0f, 3.1f}}, 0.8f, 0.5f, 3.0f}}},
        // The zip held and pulled all the way up.
        LevelCase{30, {{{{0.0f, 0.44f}, {0.0f, 1.56f}}, 0.8f, 0.6f, 3.0f}}}),
    [](const ::testing::TestParamInfo<LevelCase>& p) { return NameOf(p.param); });

}  // namespace
}  // namespace tug::testing
