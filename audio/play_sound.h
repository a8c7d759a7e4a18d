#pragma once
// Sound triggers on level objects: they hand an effect clip and a play mode to the SoundManager.
//
//   PlaySound             plays when its object is enabled (PlayOnAwake) or when called; a
//                         looping one stops when its object is switched off
//   PlaySoundWhenCollide  plays when its collider is first hit by a collider tagged CollideTag
//                         ("All" accepts every collider) at MinImpactSpeed or faster, so a
//                         body laid or resting on another is silent
#include <memory>
#include <string>

#include "audio/sound_type.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace tug {

class PlaySound : public Component {
  public:
    static void Reflect(TypeBuilder<PlaySound>& t);

    std::shared_ptr<AudioClip> Sound;
    /// Play whenever the component is enabled.
    bool PlayOnAwake = false;
    SoundPlayType PlayType = SoundPlayType::REWIND;

    /// Hands Sound to the SoundManager in the way PlayType says (LOOP with requester 0).
    void Play();
    /// Stops the loop when PlayType is LOOP. Every PlaySound asks as requester 0, so any of them
    /// with the same clip stops a loop another one started.
    void Stop();

    void OnEnable() override;
    void OnDisable() override;
};

class PlaySoundWhenCollide : public Component {
  public:
    /// The tag that sets the sound off; "All" accepts every collider, empty accepts none.
    static constexpr const char* kAnyTag = "All";

    /// Slowest approach, metres per second along the contact normal, that counts as a hit.
    static constexpr float kDefaultMinImpactSpeed = 1.0f;
    static void Reflect(TypeBuilder<PlaySoundWhenCollide>& t);

    std::string CollideTag;
    std::shared_ptr<AudioClip> Sound;
    SoundPlayType PlayType = SoundPlayType::REWIND;
    /// Contacts that begin slower than this (m/s along the normal) play nothing.
    float MinImpactSpeed = kDefaultMinImpactSpeed;

    /// Plays Sound as PlaySound does for REWIND, DONT_REWIND and OVERRIDE; LOOP and NONE play
    /// nothing.
    void Play();

    /// How fast the two bodies closed at the first contact, m/s along the contact normal (the
    /// whole relative speed when the message has no contact point).
    static float ImpactSpeed(const Collision2D& collision);

    void OnCollisionEnter2D(const Collision2D& collision) override;
};

}  // namespace tug
