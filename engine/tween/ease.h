#pragma once
// Easing curves: map a tween's linear progress in [0, 1] to the eased progress.
#include <string_view>

namespace tug {

/// The easing curves a tween can use. Every curve gives 0 at 0 and 1 at 1; Back and Elastic
/// leave [0, 1] in between.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The easing a tween uses until SetEase changes it.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
/// How far the Back curves overshoot unless a tween says otherwise.
inline constexpr float kDefaultOvershoot = 1.70158f;

namespace Easing {
/// Eased progress for linear progress `t` (0 to 1). `overshoot` only affects the Back curves.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);
/// The curve's name as written in code and data ("OutSine").
const char* Name(Ease ease);
/// Reads a curve name as written by Name(); returns false and leaves `out` alone when unknown.
bool Parse(std::string_view name, Ease& out);
}  // namespace Easing

}  // namespace tug
