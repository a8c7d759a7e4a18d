/*
 * Compares the body's speed with two thresholds on each physics step, and armed_ remembers which
 * one is awaited.
 */
#include "mechanics/behaviours/swing_sound.h"

#include "audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody2d.h"

namespace tug {

TUG_COMPONENT(SwingSound, Component)

void SwingSound::Reflect(TypeBuilder<SwingSound>& t) {
    t.field("Sound", &SwingSound::Sound).field("MinSpeed", &SwingSound::MinSpeed);
}

void SwingSound::FixedUpdate() {
    const Rigidbody2D* body = GetComponent<Rigidbody2D>();
    if (body == nullptr || !Sound) return;
    const float speed = body->velocity().magnitude();
    // With MinSpeed 2.5 it sounds at 2.5 and rearms below 1.25, so jitter around 2.5 stays silent.
    if (armed_ && speed >= MinSpeed) {
        armed_ = false;
        SoundManager::Get()->PlaySfxRewind(Sound);
    } else if (!armed_ && speed < MinSpeed * 0.5f) {
        armed_ = true;
    }
}

}  // namespace tug
