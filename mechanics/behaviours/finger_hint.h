#pragma once
// FingerHint: a finger that shows a move. After Delay seconds the finger (the object's first
// child, with its sprites) fades in at the first point of Path, slides through the others as a
// finger would drag or swipe, fades out, and does it again, Repeats times in all; then it hides
// for good. A press while it shows ends it at once. Path is in the hint object's own units.
//
// It only watches the pointer and has no collider, so presses reach the level as usual; the
// whole show is one tween sequence, so it is over (and draws nothing) once it ends.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"

namespace tug {

class FingerHint : public Component {
  public:
    static void Reflect(TypeBuilder<FingerHint>& t);

    /// The points the finger passes, in order (at least two).
    std::vector<Vector2> Path;
    /// Seconds before the finger first shows.
    float Delay = 1.0f;
    /// How many times the move is shown.
    int Repeats = 3;
    /// Seconds the finger takes along the whole path.
    float StrokeSeconds = 0.9f;

    static constexpr float kFadeSeconds = 0.15f;
    static constexpr float kPauseSeconds = 0.5f;

    /// True while the finger is on screen.
    bool showing() const { return showing_; }
    /// True until the show has ended (played out, or cut short by a press).
    bool pending() const { return show_.IsActive(); }

  protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    void SetAlpha(float alpha);
    void End();

    Ref<Transform> finger_;
    std::vector<Ref<SpriteRenderer>> sprites_;
    std::vector<float> restAlpha_;
    bool showing_ = false;
    Tween show_;
};

}  // namespace tug
