/*
 * Turns linear tween progress into eased progress and converts curve names to and from enum
 * values. Evaluate settles both ends itself and hands only the values strictly between 0 and 1 to
 * Curve, which picks one closed formula per enumerator. The polynomial and bounce families share
 * small helpers, with the In and InOut forms of the bounce derived from its Out form. Name and
 * Parse search the same table, so a name written by one is read back by the other. Nothing here
 * keeps state between calls.
 */
#include "engine/tween/ease.h"

#include <cmath>

namespace tug {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Multiplies in a loop, so a negative base keeps its sign for odd n, which OutBack relies on when
// it cubes t - 1. An n of 0 gives 1.
double Pow(double v, int n) {
    double r = 1.0;
    for (int i = 0; i < n; ++i) r *= v;
    return r;
}

// Polynomial curves of degree n: t^n and its mirror images.
double InPow(double t, int n) {
    return Pow(t, n);
}
// InPow turned by half a circle: time and result are both reversed. For n = 2 and t = 0.5 this
// gives 1 - 0.25 = 0.75.
double OutPow(double t, int n) {
    return 1.0 - Pow(1.0 - t, n);
}
// The factor 2^(n-1) makes the halves meet at 0.5: for n = 3, 4 * 0.125 = 0.5 on the left and 1 -
// 1/2 = 0.5 on the right.
double InOutPow(double t, int n) {
    return t < 0.5 ? Pow(2.0, n - 1) * Pow(t, n) : 1.0 - Pow(-2.0 * t + 2.0, n) / 2.0;
}

// Four parabolas of equal curvature, tested from left to right. Because n1 is d1 squared, the
// first reaches exactly 1 at t = 1/d1. Each later arc is shifted to its own centre and raised so
// that it also touches 1 at both edges; the second has half-width 0.5/d1, giving 0.25 + 0.75 = 1.
double OutBounce(double t) {
    constexpr double n1 = 7.5625;
    constexpr double d1 = 2.75;
    if (t < 1.0 / d1) return n1 * t * t;
    if (t < 2.0 / d1) {
        t -= 1.5 / d1;
        return n1 * t * t + 0.75;
    }
    if (t < 2.5 / d1) {
        t -= 2.25 / d1;
        return n1 * t * t + 0.9375;
    }
    // At t = 1 the shifted t is 0.125/d1, so the result is 0.015625 + 0.984375 = 1.
    t -= 2.625 / d1;
    return n1 * t * t + 0.984375;
}

// Expects t between 0 and 1; beyond that the Circ square roots could get a negative argument. Only
// the Back cases read s.
double Curve(Ease ease, double t, double s) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0 - std::cos(t * kPi / 2.0);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0) / 2.0;
        case Ease::InQuad:
            return InPow(t, 2);
        case Ease::OutQuad:
            return OutPow(t, 2);
        case Ease::InOutQuad:
            return InOutPow(t, 2);
        case Ease::InCubic:
            return InPow(t, 3);
        case Ease::OutCubic:
            return OutPow(t, 3);
        case Ease::InOutCubic:
            return InOutPow(t, 3);
        case Ease::InQuart:
            return InPow(t, 4);
        case Ease::OutQuart:
            return OutPow(t, 4);
        case Ease::InOutQuart:
            return InOutPow(t, 4);
        case Ease::InQuint:
            return InPow(t, 5);
        case Ease::OutQuint:
            return OutPow(t, 5);
        case Ease::InOutQuint:
            return InOutPow(t, 5);
        case Ease::InExpo:
            // Starts near 2^-10, about 0.001, rather than 0; the exact 0 comes from Evaluate.
            return std::pow(2.0, 10.0 * t - 10.0);
        case Ease::OutExpo:
            return 1.0 - std::pow(2.0, -10.0 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0
                           : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
        case Ease::InCirc:
            return 1.0 - std::sqrt(1.0 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
        case Ease::InOutCirc:
            return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                           : (std::sqrt(1.0 - Pow(-2.0 * t + 2.0, 2)) + 1.0) / 2.0;
        case Ease::InBack:
            // Negative while t < s / (s + 1), which is about 0.63 for the default overshoot.
            return (s + 1.0) * t * t * t - s * t * t;
        case Ease::OutBack:
            return 1.0 + (s + 1.0) * Pow(t - 1.0, 3) + s * Pow(t - 1.0, 2);
        case Ease::InOutBack: {
            // Each half is drawn at half height, so the larger factor keeps the dip at about 0.1
            // for the default overshoot, as in InBack.
            const double c = s * 1.525;
            return t < 0.5
                       ? (Pow(2.0 * t, 2) * ((c + 1.0) * 2.0 * t - c)) / 2.0
                       : (Pow(2.0 * t - 2.0, 2) * ((c + 1.0) * (2.0 * t - 2.0) + c) + 2.0) / 2.0;
        }
        case Ease::InElastic:
            return -std::pow(2.0, 10.0 * t - 10.0) *
                   std::sin((10.0 * t - 10.75) * (2.0 * kPi / 3.0));
        case Ease::OutElastic:
            return std::pow(2.0, -10.0 * t) * std::sin((10.0 * t - 0.75) * (2.0 * kPi / 3.0)) + 1.0;
        case Ease::InOutElastic: {
            // With this period the sine is -1 at t = 0.5, so both branches give 0.5 there.
            const double c = 2.0 * kPi / 4.5;
            return t < 0.5
                       ? -(std::pow(2.0, 20.0 * t - 10.0) * std::sin((20.0 * t - 11.125) * c)) / 2.0
                       : (std::pow(2.0, -20.0 * t + 10.0) * std::sin((20.0 * t - 11.125) * c)) /
                                 2.0 +
                             1.0;
        }
        case Ease::InBounce:
            return 1.0 - OutBounce(1.0 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0
                           : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
    }
    // Reached only by a value that is no enumerator; it is treated as linear.
    return t;
}

struct EaseName {
    Ease ease;
    const char* name;
};

// A curve added to the enum needs a row here too, otherwise Name reports it as "Linear" and Parse
// rejects it.
constexpr EaseName kNames[] = {
    {Ease::Linear, "Linear"},           {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},           {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},       {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},         {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},   {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},       {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},           {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},     {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},         {Ease::InOutCirc, "InOutCirc"},
    {Ease::InBack, "InBack"},           {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
};

}  // namespace

namespace Easing {

// The negated comparison also catches NaN, which gives 0 instead of spreading into the animated
// value.
float Evaluate(Ease ease, float t, float overshoot) {
    // The ends are exact for every curve, so a tween that reaches its end sits on its end value.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(Curve(ease, t, overshoot));
}

const char* Name(Ease ease) {
    for (const EaseName& entry : kNames) {
        if (entry.ease == ease) return entry.name;
    }
    return "Linear";
}

// The match is exact and case-sensitive: "outsine" and an empty name both fail.
bool Parse(std::string_view name, Ease& out) {
    for (const EaseName& entry : kNames) {
        if (name == entry.name) {
            out = entry.ease;
            return true;
        }
    }
    return false;
}

}  // namespace Easing
}  // namespace tug
