#pragma once
// TestWorld: a World for tests and the headless runner. A fixed-step clock at 60 Hz, no window,
// and a fresh data folder per world (TUG_DATA_DIR points at it while the world lives).
//
//   TestWorld world;
//   world.LoadScene("Home");
//   world.Step(1.5);                       // 90 frames
//   auto* play = world.Find("[Root]/Play");
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace tug {

class TestWorld : public World {
  public:
    static constexpr double kFrameRate = 60.0;

    TestWorld();
    ~TestWorld() override;

    /// Runs ceil(seconds * 60) frames (at least one for any positive time).
    void Step(double seconds);
    void StepFrames(int frames);
    /// Object at "Root/Child/Leaf" from the roots of the loaded scenes (inactive included).
    GameObject* Find(std::string_view path) const;
    /// Loads a scene and steps frames until it is done (at most 10 s of frames). Null when it
    /// failed to load.
    Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);

    FixedStepClock& fixedClock() { return *clock_; }
    /// This world's own data folder (removed with the world).
    const std::filesystem::path& dataDir() const { return dataDir_; }

  private:
    FixedStepClock* clock_;
    std::filesystem::path dataDir_;
    std::optional<std::string> previousDataDir_;
};

}  // namespace tug
