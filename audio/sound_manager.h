#pragma once
// SoundManager: the game's one audio service, a scene singleton reached through
// SoundManager::Get().
//
//   SoundManager::Get()->PlayClickSound();            // every button: vibration, then the click
//   SoundManager::Get()->PlaySfxRewind(hitClip);      // one source per clip, restarted
//   SoundManager::Get()->Set(false, SoundType::Music);  // mixer "music" to -80 dB
//
// It plays the background music on its `music` source (a home list and a game list), plays
// effects without ever making more than one audio source per effect clip (sources are added to
// the manager's own object the first time a clip plays and kept for as long as it lives), keeps
// each looping effect owned by the component that asked for it last, and switches music and
// effects through the exposed mixer volumes "music" and "sfx".
//
// Every operation ignores a null clip; effect operations do nothing until the singleton has
// initialised (its Initiate). Each sound that starts is written to the trace as "sound" with
// the clip's name and the mode (REWIND, DONT_REWIND, OVERRIDE, LOOP, MUSIC or VOICE).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/mono_singleton.h"
#include "audio/sound_type.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/routine/routine.h"

namespace tug {

/// A looping effect and the identity of the component that asked for it last (only that one
/// may stop it).
struct LoopSoundRequest {
    Ref<AudioSource> source;
    int requester = 0;
};

class SoundManager : public MonoSingleton<SoundManager> {
  public:
    static void Reflect(TypeBuilder<SoundManager>& t);
    using Clip = std::shared_ptr<AudioClip>;
    /// Key of the per-clip maps: the clip's instance identity.
    using ClipId = std::uint64_t;

    /// Decibels of a switched-off mixer volume.
    static constexpr float kOffDecibels = -80.0f;
    /// Length of the vibration that goes with a button click, milliseconds.
    static constexpr long kClickVibrationMs = 20;
    /// Pause between the end of one game song and the start of the next, seconds.
    static constexpr float kNextSongGap = 0.3f;

    // ---- set in the scene ----
    /// The one music player.
    Ref<AudioSource> music;
    /// Holds the exposed volumes "music" and "sfx".
    std::shared_ptr<AudioMixer> mixer;
    /// Output of sources made for clips that are not effects.
    std::shared_ptr<AudioMixerGroup> musicGroup;
    /// Output of effect and loop sources.
    std::shared_ptr<AudioMixerGroup> sfxGroup;
    /// Output of voice sources.
    std::shared_ptr<AudioMixerGroup> voiceGroup;

    // ---- kept by the manager ----
    /// One source per effect clip.
    std::map<ClipId, Ref<AudioSource>> playingSound;
    /// One looping source per clip, with its requester.
    std::map<ClipId, LoopSoundRequest> loopSound;
    /// One source per voice clip.
    std::map<ClipId, Ref<AudioSource>> voiceSound;

    // ---- set in the scene ----
    std::vector<Clip> gameMusics;
    std::vector<Clip> homeMusics;
    Clip clickSound;
    Clip failClickSound;
    /// Kept for the popups' own use; no operation here plays them.
    Clip popupOpenSfx;
    Clip popupCloseSfx;

    /// The pending move to the next game song, or empty.
    RoutineHandle autoTask;

    // ---- mixer switches ----
    /// Mixer parameter GetKey(soundType) = the numeric value of `soundType` in decibels when
    /// `value` is true (1 dB for Music, 2 dB for Sound), -80 dB when false.
    void Set(bool value, SoundType soundType);
    /// "sfx" for Sound, "music" for any other value.
    static std::string GetKey(SoundType soundType);
    /// The mixer parameter named `soundType` = -80 dB.
    void TurnOff(const std::string& soundType);

    // ---- sources ----
    /// A new source on the manager's object (output sfxGroup if `isSFX`, else musicGroup; no
    /// loop, no play on enable, clip `sfx`), stored in playingSound. Null for a null clip or
    /// before initialisation.
    AudioSource* AddAudioSource(const Clip& sfx, bool isSFX);
    /// The same with loop and play on enable on, stored as a new request in loopSound. An empty
    /// request for a null clip or before initialisation.
    LoopSoundRequest AddLoopSoundRequest(const Clip& sfx, int requesterId, bool isSFX);

    // ---- effects ----
    /// Stops the clip's source and plays it again from the start (made on first use).
    void PlaySfxRewind(const Clip& sfx);
    /// Plays the clip's source only if it is not playing (made on first use).
    void PlaySfxNoRewind(const Clip& sfx);
    /// Plays one more overlapping copy on the clip's source (made on first use).
    void PlaySfxOverride(const Clip& sfx);
    /// Loops the clip; `requesterId` becomes the only one allowed to stop it.
    void PlaySfxLoop(const Clip& sfx, int requesterId);
    /// Stops the clip's loop and returns true only when `requesterId` asked for it last.
    bool StopLoopSound(const Clip& sfx, int requesterId);
    /// Stops the clip's effect source, if it has one.
    void StopSfxSound(const Clip& sfx);
    /// PlaySfxRewind for voices: sources in voiceSound, routed to voiceGroup.
    void PlayOtherRewind(const Clip& voice);

    // ---- music ----
    /// A random song of gameMusics, looping.
    void PlayGameMusic();
    /// A random song of homeMusics, looping.
    void PlayHomeMusic();
    /// Plays the game songs in order from `_id` (-1: a random start), moving to the next one
    /// 0.3 s after each ends and back to the first after the last.
    void PlayGameMusicInList(int _id);

    // ---- buttons ----
    /// A 20 ms vibration (when the VIBRATE setting is on), then PlaySfxRewind(clickSound).
    void PlayClickSound();
    /// PlaySfxRewind(failClickSound).
    void PlayUIButtonFail();

    /// The live, initialised manager without making one; null when there is none.
    static SoundManager* Existing();

  protected:
    void Initiate() override;
    /// Before the first frame: the mixer follows the stored SOUND and MUSIC settings.
    void Start() override;

  private:
    /// A source on the manager's object playing `clip` through `group`.
    AudioSource* MakeSource(const Clip& clip, const std::shared_ptr<AudioMixerGroup>& group,
                            bool loop, bool playOnAwake);
    /// The live source stored for `clip`, or null (a destroyed one is forgotten).
    static AudioSource* Find(std::map<ClipId, Ref<AudioSource>>& sources, const Clip& clip);
    /// Common start of PlayGameMusic / PlayHomeMusic / PlayGameMusicInList: false when there
    /// is nothing to play; otherwise the pending song change and the current song are stopped.
    bool PrepareMusic(const std::vector<Clip>& list);
    void StartSong(const Clip& clip);
    void PlayRandomSong(const std::vector<Clip>& list, const char* logLine);
    Routine AutoNextSong(int index, float delay);
    void StopAutoTask();

    bool ready_ = false;
    bool warnedNoMusic_ = false;
    static inline Ref<SoundManager> current_;
};

}  // namespace tug
