#pragma once
// ParticleConditionDetector: a goal met by particles. It sits on an object with a particle system
// whose trigger module lists the goal colliders; the first frame in which particles enter one of
// them wins the level (vibration, touches blocked, completion picture and sound, and 2.5 s later,
// under full white, the level closes and the completion screen comes up). The trigger module is
// switched off right after, so it fires once.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/particles/particle_system.h"

namespace tug {

class ParticleConditionDetector : public Component {
  public:
    static constexpr long kVibrationMs = 20;
    static constexpr float kWhiteDuration = 1.0f;
    static constexpr float kWhiteDelay = 2.0f;

    // ---- set in the level template ----
    /// Raised at full white, when the level is closed.
    Event OnWon;

    /// The particle system on the same object, taken when the component is created.
    Ref<ParticleSystem> particle;

    void Awake() override;
    void OnDestroy() override;
    /// The goal is met: vibration, block, completion picture and the white screen that closes
    /// the level.
    void Detected();

    static void Reflect(TypeBuilder<ParticleConditionDetector>& t);

  private:
    /// The particle system's trigger callback: Detected, then the trigger module off.
    void OnParticleTrigger();
    int listener_ = 0;
};

}  // namespace tug
