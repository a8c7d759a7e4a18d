#pragma once
// Comparing the colours of pictures in tests: channel by channel within a tolerance (alpha left
// out), and a colour as "#RRGGBB" for messages.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/render_types.h"

namespace tug::testing {

inline bool ColourNear(Color32 got, Color32 want, int tolerance) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

inline std::string ColourHex(Color32 c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

}  // namespace tug::testing
