#pragma once
// Color32Extensions: comparisons of 32-bit colours.
#include "engine/math/vector.h"

namespace tug::Color32Extensions {

/// True when all four channels are equal.
constexpr bool IsEqualTo(Color32 first, Color32 second) {
    return first.r == second.r && first.g == second.g && first.b == second.b && first.a == second.a;
}

/// True only for fully transparent black (0, 0, 0, 0); alpha 0 with any colour is not.
constexpr bool IsTransparent(Color32 color) {
    return color.r == 0 && color.g == 0 && color.b == 0 && color.a == 0;
}

}  // namespace tug::Color32Extensions
