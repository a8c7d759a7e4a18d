#include "audio/play_sound.h"

#include <cmath>

#include "audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics2d.h"

namespace tug {

TUG_COMPONENT(PlaySound, Component)
TUG_COMPONENT(PlaySoundWhenCollide, Component)

namespace {

/// The one-shot modes shared by both triggers; false for LOOP and NONE.
bool PlayEffect(const std::shared_ptr<AudioClip>& sound, SoundPlayType type) {
    switch (type) {
        case SoundPlayType::REWIND:
            SoundManager::Get()->PlaySfxRewind(sound);
            return true;
        case SoundPlayType::DONT_REWIND:
            SoundManager::Get()->PlaySfxNoRewind(sound);
            return true;
        case SoundPlayType::OVERRIDE:
            SoundManager::Get()->PlaySfxOverride(sound);
            return true;
        case SoundPlayType::LOOP:
        case SoundPlayType::NONE:
            return false;
    }
    return false;
}

}  // namespace

void PlaySound::Reflect(TypeBuilder<PlaySound>& t) {
    RegisterSoundEnumNames();
    t.field("Sound", &PlaySound::Sound)
        .field("PlayOnAwake", &PlaySound::PlayOnAwake)
        .field("PlayType", &PlaySound::PlayType)
        .method("Play", &PlaySound::Play)
        .method("Stop", &PlaySound::Stop);
}

void PlaySound::Play() {
    // Without a clip there is nothing to hand over (and no reason to make a manager for it).
    if (!Sound) return;
    if (PlayEffect(Sound, PlayType)) return;
    if (PlayType == SoundPlayType::LOOP) SoundManager::Get()->PlaySfxLoop(Sound, 0);
}

void PlaySound::Stop() {
    if (PlayType != SoundPlayType::LOOP || !Sound) return;
    // With no manager there is no loop to stop; asking Get here could make one while the scene
    // is being taken down.
    if (SoundManager* manager = SoundManager::Existing()) manager->StopLoopSound(Sound, 0);
}

void PlaySound::OnEnable() {
    if (PlayOnAwake) Play();
}

void PlaySound::OnDisable() {
    Stop();
}

void PlaySoundWhenCollide::Reflect(TypeBuilder<PlaySoundWhenCollide>& t) {
    RegisterSoundEnumNames();
    t.field("CollideTag", &PlaySoundWhenCollide::CollideTag)
        .field("Sound", &PlaySoundWhenCollide::Sound)
        .field("PlayType", &PlaySoundWhenCollide::PlayType)
        .field("MinImpactSpeed", &PlaySoundWhenCollide::MinImpactSpeed)
        .method("Play", &PlaySoundWhenCollide::Play);
}

void PlaySoundWhenCollide::Play() {
    if (!Sound) return;
    PlayEffect(Sound, PlayType);
}

float PlaySoundWhenCollide::ImpactSpeed(const Collision2D& collision) {
    const Vector2 v = collision.relativeVelocity;
    if (collision.contactCount == 0) return std::sqrt(v.x * v.x + v.y * v.y);
    const Vector2 n = collision.contacts[0].normal;
    return std::fabs(v.x * n.x + v.y * n.y);
}

void PlaySoundWhenCollide::OnCollisionEnter2D(const Collision2D& collision) {
    if (CollideTag.empty()) return;
    if (ImpactSpeed(collision) < MinImpactSpeed) return;
    if (CollideTag == kAnyTag ||
        (collision.gameObject != nullptr && collision.gameObject->CompareTag(CollideTag))) {
        Play();
    }
}

}  // namespace tug
