#pragma once
// Frame time. The clock is injected: real in the app, fixed-step in tests and the headless runner.
#include <chrono>
#include <cstdint>

namespace tug {

/// The time values of the current frame, advanced once per frame by the World.
struct TimeState {
    float deltaTime = 0.0f;             ///< seconds of game time this frame (scaled by timeScale)
    float unscaledDeltaTime = 0.0f;     ///< seconds of real time this frame, capped like deltaTime
    float timeScale = 1.0f;             ///< 0 stops game time; real and unscaled time go on
    double time = 0.0;                  ///< game seconds since start (scaled)
    double unscaledTime = 0.0;          ///< unscaled seconds since start
    double realtimeSinceStartup = 0.0;  ///< clock seconds since start, uncapped
    float fixedDeltaTime = 0.02f;       ///< physics step, seconds
    float maximumDeltaTime = 1.0f / 3.0f;  ///< cap on one frame's delta, seconds
    std::int64_t frameCount = 0;           ///< frames started so far
    int targetFrameRate = -1;  ///< requested frames per second; -1 means platform default
};

/// Source of elapsed real time.
class Clock {
  public:
    virtual ~Clock() = default;
    /// Seconds since the clock was created; never decreases.
    virtual double Now() = 0;
    /// Called once at the start of every frame; a fixed-step clock advances here.
    virtual void BeginFrame() {}
};

/// Wall-clock time from std::chrono::steady_clock.
class RealClock final : public Clock {
  public:
    double Now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

/// A clock that moves forward by exactly `step` seconds at every frame.
class FixedStepClock final : public Clock {
  public:
    explicit FixedStepClock(double step = 1.0 / 60.0) : step_(step) {}
    double Now() override { return now_; }
    void BeginFrame() override { now_ += step_; }
    double step() const { return step_; }
    void setStep(double step) { step_ = step; }
    /// Jumps real time forward without a frame (for "time passed while in background").
    void Skip(double seconds) { now_ += seconds; }

  private:
    double step_;
    double now_ = 0.0;
};

/// Static access to the current World's time, in the engine's familiar vocabulary.
class Time {
  public:
    static float deltaTime() { return state().deltaTime; }
    static float unscaledDeltaTime() { return state().unscaledDeltaTime; }
    static float timeScale() { return state().timeScale; }
    static void setTimeScale(float scale) { state().timeScale = scale < 0.0f ? 0.0f : scale; }
    static float time() { return static_cast<float>(state().time); }
    static float unscaledTime() { return static_cast<float>(state().unscaledTime); }
    static float realtimeSinceStartup() { return static_cast<float>(state().realtimeSinceStartup); }
    static float fixedDeltaTime() { return state().fixedDeltaTime; }
    static std::int64_t frameCount() { return state().frameCount; }

    /// The state read by the accessors above; the World binds its own on construction.
    static TimeState& state();
    static void Bind(TimeState* state);
};

}  // namespace tug
