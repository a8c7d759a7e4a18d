// Tweens of one value through a getter and a setter.
#include <cmath>

#include "engine/tween/tween_core.h"

namespace tug::detail {
namespace {

/// The arithmetic a tween needs of a value type.
template <class T>
struct ValueOps {
    static constexpr bool kAdditive = true;
    // Easing curves may pass outside 0 to 1; the formula then extrapolates beyond a or b.
    static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
    static T Add(const T& a, const T& b) { return a + b; }
    static T Sub(const T& a, const T& b) { return a - b; }
    static T Scale(const T& v, float k) { return v * k; }
};

template <>
struct ValueOps<Color> {
    static constexpr bool kAdditive = true;
    static Color Lerp(const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); }
    static Color Add(const Color& a, const Color& b) {
        return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
    }
    // A difference can have negative components; it is a change to be scaled and added, not a
    // color to show.
    static Color Sub(const Color& a, const Color& b) {
        return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
    }
    static Color Scale(const Color& v, float k) { return {v.r * k, v.g * k, v.b * k, v.a * k}; }
};

// Rotations compose instead of adding: relative means "rotate further by", and incremental
// loops play as restart loops.
template <>
struct ValueOps<Quaternion> {
    // Without Sub and Scale, code for incremental loops would not compile for this type, so it
    // sits behind `if constexpr` on this flag.
    static constexpr bool kAdditive = false;
    /// Shortest-arc interpolation that, unlike Quaternion::Slerp, follows overshooting curves
    /// (OutBack, elastic) past the ends.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) {
        float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        // q and -q are the same rotation; flipping one picks the shorter way round.
        if (dot < 0.0f) {
            b = {-b.x, -b.y, -b.z, -b.w};
            dot = -dot;
        }
        float ka = 1.0f - t;
        float kb = t;
        // For nearly equal rotations sin(theta) approaches 0 and the division would blow up, so
        // the plain linear weights are kept.
        if (dot < 0.9995f) {
            const float theta = std::acos(dot);
            const float s = std::sin(theta);
            ka = std::sin((1.0f - t) * theta) / s;
            kb = std::sin(t * theta) / s;
        }
        Quaternion q{a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb,
                     a.w * ka + b.w * kb};
        // Linear weights give a result slightly shorter than 1, so the length is restored. A zero
        // length cannot be divided by and yields the end rotation.
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (n <= 0.0f) return b;
        return {q.x / n, q.y / n, q.z / n, q.w / n};
    }
    static Quaternion Add(const Quaternion& a, const Quaternion& b) { return a * b; }
};

// Fixes start_ and end_ once, in Capture or ApplyFrom, and computes each later value from these
// two alone. The getter is not read again, so changes made to the value from outside are
// overwritten by the next render.
template <class T>
class Tweener final : public TweenCore {
  public:
    using Ops = ValueOps<T>;

    Tweener(std::function<T()> getter, std::function<void(T)> setter, T endValue)
        : getter_(std::move(getter)), setter_(std::move(setter)), endValue_(endValue) {}

    bool HasValue() const override { return true; }

    // With a current value of 5 and a given 2, the tween runs from 2 to 5, or from 7 to 5 when
    // relative. Setting captured stops MoveForward from calling Capture, which would replace both
    // ends.
    void ApplyFrom(bool isRelative) override {
        const T current = getter_ ? getter_() : endValue_;
        start_ = isRelative ? Ops::Add(current, endValue_) : endValue_;
        end_ = current;
        captured = true;
        if (setter_) setter_(start_);
    }

    // The functions may own captured objects, so they are dropped with the callbacks. The setter
    // is tested for null before each call.
    void Release() override {
        getter_ = nullptr;
        setter_ = nullptr;
        TweenCore::Release();
    }

  protected:
    // With a getter value of 5 and a given 2, the tween runs from 5 to 2, or to 7 when relative.
    void Capture() override {
        start_ = getter_ ? getter_() : endValue_;
        end_ = relative ? Ops::Add(start_, endValue_) : endValue_;
    }

    void Render(int loopIndex, float t) override {
        if (setter_) setter_(ValueAt(loopIndex, t));
    }

    void RenderEnd() override {
        if (setter_) setter_(FinalValue());
    }

  private:
    LoopType EffectiveLoopType() const {
        if constexpr (!Ops::kAdditive) {
            if (loopType == LoopType::Incremental) return LoopType::Restart;
        }
        return loopType;
    }

    T ValueAt(int loopIndex, float t) const {
        switch (EffectiveLoopType()) {
            case LoopType::Yoyo: {
                // Odd loops run backward: in loop 1, t 0.25 becomes 0.75. Mirroring before the
                // easing retraces the same curve.
                const float forward = loopIndex % 2 == 1 ? 1.0f - t : t;
                return Ops::Lerp(start_, end_, Easing::Evaluate(ease, forward, overshoot));
            }
            case LoopType::Incremental:
                if constexpr (Ops::kAdditive) {
                    // Each loop starts where the one before ended. From 0 to 10 with linear
                    // easing, loop 2 at t 0.5 gives 20 + 5 = 25.
                    const T change = Ops::Sub(end_, start_);
                    const T base =
                        Ops::Add(start_, Ops::Scale(change, static_cast<float>(loopIndex)));
                    return Ops::Add(base, Ops::Scale(change, Easing::Evaluate(ease, t, overshoot)));
                }
                break;
            case LoopType::Restart:
                break;
        }
        return Ops::Lerp(start_, end_, Easing::Evaluate(ease, t, overshoot));
    }

    /// Exactly the value the last loop ends on.
    T FinalValue() const {
        // Worked out without the easing curve, so rounding in it cannot leave the value just off
        // its end. Yoyo with 2 loops ends on start_; incremental from 0 to 10 with 3 loops ends on
        // 30.
        const int n = EffectiveLoops();
        switch (EffectiveLoopType()) {
            case LoopType::Yoyo:
                return n % 2 == 0 ? start_ : end_;
            case LoopType::Incremental:
                if constexpr (Ops::kAdditive) {
                    if (n > 1) {
                        return Ops::Add(start_,
                                        Ops::Scale(Ops::Sub(end_, start_), static_cast<float>(n)));
                    }
                }
                break;
            case LoopType::Restart:
                break;
        }
        return end_;
    }

    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T endValue_;  ///< as given: the end, the offset when relative, the start when reversed
    T start_{};
    T end_{};
};

template <class T>
Tween Make(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    auto core = std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), end);
    // Negative and NaN durations fail the comparison and become 0, so such a tween jumps to its
    // end once its delay is over.
    core->duration = duration > 0.0f ? duration : 0.0;
    // The manager is chosen here, at creation; binding another one later does not move the tween.
    TweenManager::Current().Add(core);
    return Tween(core);
}

}  // namespace

// T is deduced from the function types. A further value type needs an overload like these and a
// ValueOps that fits it.
Tween MakeTween(std::function<float()> getter, std::function<void(float)> setter, float end,
                float duration) {
    return Make(std::move(getter), std::move(setter), end, duration);
}
Tween MakeTween(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                float duration) {
    return Make(std::move(getter), std::move(setter), end, duration);
}
Tween MakeTween(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                float duration) {
    return Make(std::move(getter), std::move(setter), end, duration);
}
Tween MakeTween(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                float duration) {
    return Make(std::move(getter), std::move(setter), end, duration);
}
Tween MakeTween(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                Quaternion end, float duration) {
    return Make(std::move(getter), std::move(setter), end, duration);
}

}  // namespace tug::detail
