/*
 * Sets up a World that runs without real time or the user's own data. The constructor points
 * TUG_DATA_DIR at a new temporary folder, and the destructor restores the earlier value, or unsets
 * it, before deleting the folder. Stepping and scene loading both advance the world by whole
 * frames.
 */
#include "engine/testing/test_world.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "engine/core/assert.h"
#include "engine/log/log.h"

namespace tug {

namespace {
// Runs while the World base is being constructed, before the members. `clock_` must therefore stay
// without an initializer, which would overwrite the pointer stored through `out`; the World
// receives the ownership.
std::unique_ptr<Clock> MakeClock(FixedStepClock*& out) {
    auto clock = std::make_unique<FixedStepClock>(1.0 / TestWorld::kFrameRate);
    out = clock.get();
    return clock;
}

std::filesystem::path MakeTempDir() {
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "tug-test-XXXXXX").string();
    // mkdtemp replaces the X characters inside `pattern` itself, so `pattern` then holds the real
    // path.
    char* made = ::mkdtemp(pattern.data());
    TUG_ASSERT(made != nullptr,
               "TestWorld: cannot create a temporary data folder under " + base.string());
    return std::filesystem::path(pattern);
}
}  // namespace

TestWorld::TestWorld() : World(MakeClock(clock_)), dataDir_(MakeTempDir()) {
    if (const char* old = std::getenv("TUG_DATA_DIR")) previousDataDir_ = old;
    ::setenv("TUG_DATA_DIR", dataDir_.c_str(), 1);
}

TestWorld::~TestWorld() {
    if (previousDataDir_) {
        ::setenv("TUG_DATA_DIR", previousDataDir_->c_str(), 1);
    } else {
        ::unsetenv("TUG_DATA_DIR");
    }
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

void TestWorld::Step(double seconds) {
    if (seconds <= 0.0) return;
    // A small allowance keeps 0.1 s at 6 frames despite binary rounding.
    StepFrames(static_cast<int>(std::ceil(seconds * kFrameRate - 1e-9)));
}

void TestWorld::StepFrames(int frames) {
    RunFrames(frames);
}

GameObject* TestWorld::Find(std::string_view path) const {
    return FindByPath(path, true);
}

Scene* TestWorld::LoadScene(std::string_view name, LoadSceneMode mode) {
    auto op = LoadSceneAsync(name, mode);
    for (int i = 0; i < 600 && !op->isDone(); ++i) Frame();
    if (!op->isDone() || op->failed()) return nullptr;
    return GetSceneByName(name);
}

}  // namespace tug
