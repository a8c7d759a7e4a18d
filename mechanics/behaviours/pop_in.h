#pragma once
// PopIn: an object that pops into view. Each time it is switched on it grows from nothing past
// its size and settles back (about a third of a second, on unscaled time so it plays while the
// game is paused), with Sound.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace tug {

class PopIn : public Component {
  public:
    static void Reflect(TypeBuilder<PopIn>& t);

    /// Played as it pops (none: silent).
    std::shared_ptr<AudioClip> Sound;
    /// Seconds from nothing to full size.
    float Seconds = 0.35f;

    /// True while the pop plays.
    bool popping() const { return pop_.IsActive(); }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    Vector3 restScale_{1, 1, 1};
    Tween pop_;
};

}  // namespace tug
