#pragma once
// A TweenManager bound for the test, stepped like the frame loop at a fixed rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/tween/tween.h"

namespace tug {

class TweenTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    TweenTest() { TweenManager::Bind(&tweens); }
    ~TweenTest() override { TweenManager::Bind(nullptr); }

    /// One frame: game time scaled by `timeScale`, unscaled time one full frame.
    void Step(float timeScale = 1.0f) { tweens.Tick(kFrame * timeScale, kFrame); }
    void Steps(int frames, float timeScale = 1.0f) {
        for (int i = 0; i < frames; ++i) Step(timeScale);
    }
    /// Records `what` into the event list, for checking the order of callbacks.
    TweenCallback Record(std::string what) {
        return [this, what] { events.push_back(what); };
    }

    TweenManager tweens;
    LogCapture log;
    std::vector<std::string> events;
};

/// A bare engine object, for links and targets.
class Thing : public Object {};

}  // namespace tug
