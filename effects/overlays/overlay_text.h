#pragma once
// The text, size and place of the two developer overlays (frame rate, render statistics).
//
// Numbers are written the way the overlays have always shown them: fixed decimals rounded half
// away from zero from the value's nine significant digits, thousands separated by ",".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"

namespace tug {

namespace OverlayFormat {
/// `value` with `decimals` digits after the point ("16.7" for 16.66 with 1); decimals 0 gives no
/// point ("60"). Infinity and NaN read "Infinity", "-Infinity" and "NaN".
std::string Fixed(float value, int decimals);
/// A whole number with thousands separators: 1234567 -> "1,234,567".
std::string Grouped(std::int64_t value);
}  // namespace OverlayFormat

/// The smoothing both overlays apply every frame: the result moves a tenth of the way from
/// `smoothed` toward `frameTime`.
constexpr float SmoothFrameTime(float smoothed, float frameTime) {
    return smoothed + (frameTime - smoothed) * 0.1f;
}

namespace FPSDisplayLayout {
/// Screen height × 2 / 100, integer division (48 on a 2400-pixel-high screen).
constexpr int FontSize(int screenHeight) {
    return screenHeight * 2 / 100;
}
/// (0, 0, width, height × 2 / 100): the top band of the screen, text at its upper right.
constexpr Rect Label(int screenWidth, int screenHeight) {
    return {0.0f, 0.0f, static_cast<float>(screenWidth),
            static_cast<float>(screenHeight * 2 / 100)};
}
/// "16.7 ms / 60 fps)" (the closing bracket is part of the overlay's text), or "Pause" while
/// the time scale is 0.
std::string Text(float smoothedDeltaTime, float timeScale);
}  // namespace FPSDisplayLayout

/// The statistics switches of the render-stats overlay, in their declared order.
struct RenderStatsSwitches {
    bool setPassCall = false;
    bool drawCall = false;
    bool vertices = false;
    bool triangles = false;
    bool memory = false;
    bool GC = false;
    bool mainThread = false;
    bool isShowAOA = false;
};

/// The last value of each statistic's recorder; nullopt when the recorder is not valid (not
/// started, or the platform has no such counter).
struct RenderStatsValues {
    std::optional<std::int64_t> setPassCalls;
    std::optional<std::int64_t> drawCalls;
    std::optional<std::int64_t> vertices;
    std::optional<std::int64_t> triangles;
    std::optional<std::int64_t> systemMemoryBytes;
    std::optional<std::int64_t> gcMemoryBytes;
};

enum class StatsCounterCategory { Render, Memory, Internal };

/// A platform counter recorder the render-stats overlay starts when enabled.
struct StatsRecorderInfo {
    const char* counter;
    StatsCounterCategory category;
    int capacity;  ///< samples kept
    constexpr bool operator==(const StatsRecorderInfo& o) const {
        return std::string_view(counter) == o.counter && category == o.category &&
               capacity == o.capacity;
    }
};

namespace RenderStatsLayout {
/// The recorders to start (and later release) for the switches that are on, in declared order.
std::vector<StatsRecorderInfo> Recorders(const RenderStatsSwitches& switches);
/// Screen height × 2 / 120, integer division (40 on a 2400-pixel-high screen).
constexpr int FontSize(int screenHeight) {
    return screenHeight * 2 / 120;
}
/// (10, 10, 300, 360), text at its upper left, in opaque red.
constexpr Rect Label() {
    return {10.0f, 10.0f, 300.0f, 360.0f};
}
constexpr Color TextColor() {
    return {1.0f, 0.0f, 0.0f, 1.0f};
}
/// The block of lines: the two frame lines always, then one line per statistic whose switch is
/// on and whose recorder is valid.
std::string Text(float smoothedDeltaTime, const RenderStatsSwitches& switches,
                 const RenderStatsValues& values);
}  // namespace RenderStatsLayout

}  // namespace tug
