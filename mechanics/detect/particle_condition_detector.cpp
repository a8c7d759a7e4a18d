/*
 * Listens to the particle system on its own object from Awake to OnDestroy, and the first accepted
 * trigger report runs Detected, which starts the win. The system's `trigger.enabled` flag doubles
 * as the once-only latch. OnParticleTrigger clears it, not Detected, so calling Detected directly
 * leaves the trigger on.
 */
#include "mechanics/detect/particle_condition_detector.h"

#include "engine/core/game_object.h"
#include "game/game_manager.h"
#include "game/game_ui_manager.h"
#include "game/haptics.h"
#include "mechanics/drag/line_drawer.h"
#include "popups/framework/popup_manager.h"

namespace tug {

TUG_COMPONENT(ParticleConditionDetector, Component)

void ParticleConditionDetector::Reflect(TypeBuilder<ParticleConditionDetector>& t) {
    t.field("OnWon", &ParticleConditionDetector::OnWon)
        .method("Detected", &ParticleConditionDetector::Detected);
}

void ParticleConditionDetector::Awake() {
    particle = GetComponent<ParticleSystem>();
    ParticleSystem* system = particle.get();
    if (system == nullptr) {
        Log::Warning("ParticleConditionDetector on '" + name() +
                     "' has no ParticleSystem on its object; it never fires");
        return;
    }
    // The listener is stored in the particle system, so it reaches the detector through a Ref that
    // can be checked.
    Ref<ParticleConditionDetector> self(this);
    listener_ = system->OnParticleTrigger.AddListener([self] {
        if (ParticleConditionDetector* detector = self.get()) detector->OnParticleTrigger();
    });
}

void ParticleConditionDetector::OnDestroy() {
    // A `listener_` of 0 means nothing was subscribed, as when Awake found no particle system. The
    // system may also be gone before this component.
    if (ParticleSystem* system = particle.get(); system != nullptr && listener_ != 0) {
        system->OnParticleTrigger.RemoveListener(listener_);
    }
    listener_ = 0;
}

void ParticleConditionDetector::OnParticleTrigger() {
    ParticleSystem* system = particle.get();
    // A trigger that is off counts as already fired, so a further report is dropped instead of
    // starting a second win.
    if (system == nullptr || !system->trigger.enabled) return;
    Detected();
    system->trigger.enabled = false;
}

void ParticleConditionDetector::Detected() {
    Haptics::Vibrate(kVibrationMs);
    GameUIManager* ui = GameUIManager::Get();
    ui->EnableBlockMask(true);
    ui->EnableCompleteImage(true);
    Ref<ParticleConditionDetector> self(this);
    PopupSystem::PopupManager::Get()->WhiteScreenTranslate(kWhiteDuration, kWhiteDelay, [self] {
        ParticleConditionDetector* detector = self.get();
        // If the detector is destroyed before full white, the callback stops here and no
        // completion is recorded.
        if (detector == nullptr) return;
        LineDrawer::Get()->EnableLine(false);
        // Listeners hear of the win before the managers complete the level.
        detector->OnWon.Invoke();
        GameManager::Get()->OnCompleteLevel();
        GameUIManager::Get()->OnCompleteLevel();
    });
}

}  // namespace tug
