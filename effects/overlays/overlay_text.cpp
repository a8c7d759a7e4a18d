/*
 * Turns frame times and counters into the overlays' text and lists the recorders that the switches
 * ask for. Both Text functions take the smoothed frame time in seconds, scale it to milliseconds,
 * invert it for the rate and pass both through Fixed. Fixed rounds on a string of decimal digits,
 * so its result does not depend on how printf rounds to the requested number of places. The
 * functions share no state and depend only on their arguments.
 */
#include "effects/overlays/overlay_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tug {

namespace OverlayFormat {

std::string Fixed(float value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (decimals < 0) decimals = 0;

    // Nine significant digits, as a float is written before a custom format rounds it.
    char buffer[32];
    // The layout is fixed: one digit, the point, eight digits, then e and a signed exponent
    // starting at index 11. 16.66 gives 1.66599998e+01, so digits is 166599998 and pointAt is 2.
    std::snprintf(buffer, sizeof buffer, "%.8e", static_cast<double>(std::fabs(value)));
    std::string digits;
    digits += buffer[0];
    digits.append(buffer + 2, 8);
    int pointAt = std::atoi(buffer + 11) + 1;  // digits before the decimal point

    // Below 1 the zeros after the point are missing from the digits, so they are put in front with
    // one more for the whole part. 0.5 gives pointAt 0, hence one zero, and digits become
    // 0500000000.
    if (pointAt <= 0) {
        digits.insert(0, static_cast<std::size_t>(1 - pointAt), '0');
        pointAt = 1;
    }
    const std::size_t keep = static_cast<std::size_t>(pointAt + decimals);
    // Guarantees that the digit at index keep exists, since the rounding test reads it even when
    // more decimals are wanted than the nine digits supply.
    if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');

    // Round half away from zero at the first digit dropped.
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        int i = static_cast<int>(keep) - 1;
        // The carry runs left through nines. For 16.66 with one decimal, 166 is kept, the dropped
        // digit is 5, and the last 6 becomes 7.
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            // Every kept digit was a nine, so the number grows by one place: 99.5 with no decimals
            // turns 99 into 00, then 100, and pointAt moves from 2 to 3.
            digits.insert(0, 1, '1');
            ++pointAt;
        }
    }

    std::string whole = digits.substr(0, static_cast<std::size_t>(pointAt));
    const std::string fraction = digits.substr(static_cast<std::size_t>(pointAt));
    const auto first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? "0" : whole.substr(first);

    // Tested after rounding, so -0.04 with one decimal reads 0.0 and not -0.0.
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = (value < 0 && !zero) ? "-" : "";
    out += whole;
    if (decimals > 0) out += "." + fraction;
    return out;
}

std::string Grouped(std::int64_t value) {
    const bool negative = value < 0;
    // Through unsigned so that the smallest value has a magnitude too.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: 1234567 gets a comma with 6 and with 3 left. The test
        // on i keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

}  // namespace OverlayFormat

namespace FPSDisplayLayout {

std::string Text(float smoothedDeltaTime, float timeScale) {
    if (timeScale == 0.0f) return "Pause";
    const float ms = smoothedDeltaTime * 1000.0f;
    // 0.02 seconds gives 20.0 ms and 50 fps. A smoothed time of 0 divides to infinity, which Fixed
    // spells out as a word.
    const float fps = 1.0f / smoothedDeltaTime;
    return OverlayFormat::Fixed(ms, 1) + " ms / " + OverlayFormat::Fixed(fps, 0) + " fps)";
}

}  // namespace FPSDisplayLayout

namespace RenderStatsLayout {

std::vector<StatsRecorderInfo> Recorders(const RenderStatsSwitches& switches) {
    using C = StatsCounterCategory;
    std::vector<StatsRecorderInfo> list;
    if (switches.setPassCall) list.push_back({"SetPass Calls Count", C::Render, 1});
    if (switches.drawCall) list.push_back({"Draw Calls Count", C::Render, 1});
    if (switches.vertices) list.push_back({"Vertices Count", C::Render, 1});
    if (switches.triangles) list.push_back({"Triangles Count", C::Render, 1});
    if (switches.memory) list.push_back({"System Used Memory", C::Memory, 1});
    if (switches.GC) list.push_back({"GC Reserved Memory", C::Memory, 1});
    if (switches.mainThread) list.push_back({"Main Thread", C::Internal, 15});
    if (switches.isShowAOA) list.push_back({"Can Show aoa", C::Internal, 1});
    return list;
}

std::string Text(float smoothedDeltaTime, const RenderStatsSwitches& switches,
                 const RenderStatsValues& values) {
    std::string text;
    text.reserve(500);
    text += "Frame Time: " + OverlayFormat::Fixed(smoothedDeltaTime * 1000.0f, 1) + " ms\n";
    text += "FPS: " + OverlayFormat::Fixed(1.0f / smoothedDeltaTime, 0) + "\n";
    constexpr std::int64_t kMegabyte = 1048576;
    // Each statistic needs both its switch and a value. The value is checked before it is
    // dereferenced, so a counter that cannot be read drops its line and never shows as 0.
    if (switches.setPassCall && values.setPassCalls) {
        text += "SetPass Calls: " + std::to_string(*values.setPassCalls) + "\n";
    }
    if (switches.drawCall && values.drawCalls) {
        text += "Draw Calls: " + std::to_string(*values.drawCalls) + "\n";
    }
    if (switches.vertices && values.vertices) {
        text += "Vertices: " + OverlayFormat::Grouped(*values.vertices) + " K\n";
    }
    if (switches.triangles && values.triangles) {
        text += "Triangles: " + OverlayFormat::Grouped(*values.triangles) + " K\n";
    }
    if (switches.memory && values.systemMemoryBytes) {
        // Integer division drops the remainder: 5000000 bytes show as 4 MB.
        text += "System Memory: " + std::to_string(*values.systemMemoryBytes / kMegabyte) + " MB\n";
    }
    if (switches.GC && values.gcMemoryBytes) {
        text += "GC Memory: " + std::to_string(*values.gcMemoryBytes / kMegabyte) + " MB\n";
    }
    return text;
}

}  // namespace RenderStatsLayout

}  // namespace tug
