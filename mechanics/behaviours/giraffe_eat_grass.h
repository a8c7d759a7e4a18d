#pragma once
// GiraffeEatGrass: eating must go on for 2 s. Any collider entering its trigger zone plays the
// eating sound, starts the crumbs effect and starts a 2 s countdown; any collider leaving it
// stops the effect and drops the countdown, even while another one still touches. When a
// countdown reaches 0 the level is won, once.
#include <optional>

#include "audio/play_sound.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/particles/particle_system.h"

namespace tug {

class GiraffeEatGrass : public Component {
  public:
    static void Reflect(TypeBuilder<GiraffeEatGrass>& t);

    /// Seconds of unbroken contact that win the level.
    static constexpr float kEatSeconds = 2.0f;

    /// The eating sound.
    Ref<PlaySound> playSound;
    /// The crumbs effect, playing while something touches.
    Ref<ParticleSystem> effect;
    /// Seconds of contact still needed; empty while no countdown runs.
    std::optional<float> time;
    bool isWin = false;

    void OnTriggerEnter2D(Collider2D* other) override;
    void OnTriggerExit2D(Collider2D* other) override;
    void Update() override;
    /// Counting down to the win.
    bool animating() const override { return !isWin && time.has_value(); }
};

}  // namespace tug
