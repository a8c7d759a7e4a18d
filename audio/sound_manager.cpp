/*
 * Plays the game's effects, voices and music, and sets mixer levels from the player's settings.
 * Effects, loops and voices each have a map from clip id to an AudioSource on this object, made on
 * a clip's first play and reused afterwards. These maps are not used for playing until Initiate
 * has set ready_. Music goes through one assigned source; PlayGameMusicInList chains songs with a
 * coroutine, which a later music call cancels once it passes the checks in PrepareMusic.
 */
#include "audio/sound_manager.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/math/random.h"
#include "engine/os/os.h"
#include "game/setting_data.h"

namespace tug {

TUG_COMPONENT(SoundManager, Component)

namespace {

void TraceSound(const std::shared_ptr<AudioClip>& clip, const char* mode) {
    if (!Trace::enabled()) return;
    Trace::Emit("sound", {{"clip", clip->name()}, {"mode", mode}});
}

}  // namespace

void SoundManager::Reflect(TypeBuilder<SoundManager>& t) {
    RegisterSoundEnumNames();
    t.field("music", &SoundManager::music)
        .field("mixer", &SoundManager::mixer)
        .field("musicGroup", &SoundManager::musicGroup)
        .field("sfxGroup", &SoundManager::sfxGroup)
        .field("voiceGroup", &SoundManager::voiceGroup)
        .field("gameMusics", &SoundManager::gameMusics)
        .field("homeMusics", &SoundManager::homeMusics)
        .field("clickSound", &SoundManager::clickSound)
        .field("failClickSound", &SoundManager::failClickSound)
        .field("popupOpenSfx", &SoundManager::popupOpenSfx)
        .field("popupCloseSfx", &SoundManager::popupCloseSfx)
        .method("PlayGameMusic", &SoundManager::PlayGameMusic)
        .method("PlayHomeMusic", &SoundManager::PlayHomeMusic)
        .method("PlayGameMusicInList", &SoundManager::PlayGameMusicInList)
        .method("PlayClickSound", &SoundManager::PlayClickSound)
        .method("PlayUIButtonFail", &SoundManager::PlayUIButtonFail)
        .method("TurnOff", &SoundManager::TurnOff);
}

void SoundManager::Initiate() {
    MonoSingleton::Initiate();
    // Initiate may run again on the same instance (a later Get after the registration was
    // forgotten). The maps are made once: emptying them again would forget the sources already
    // on this object and the next play would add a second source for the same clip.
    if (!ready_) {
        playingSound.clear();
        loopSound.clear();
        voiceSound.clear();
        ready_ = true;
    }
    // Set on every run, not just the first, so Existing follows the instance initiated last.
    current_ = this;
}

SoundManager* SoundManager::Existing() {
    SoundManager* manager = current_.get();
    return manager != nullptr && manager->ready_ ? manager : nullptr;
}

void SoundManager::Start() {
    Set(SettingData::Get(SETTING::SOUND), SoundType::Sound);
    Set(SettingData::Get(SETTING::MUSIC), SoundType::Music);
}

// ---- mixer switches ----

void SoundManager::Set(bool value, SoundType soundType) {
    if (!mixer) return;
    // The enum value itself is the "on" level in decibels, so renumbering SoundType would change
    // the loudness.
    const float decibels = value ? static_cast<float>(static_cast<int>(soundType)) : kOffDecibels;
    mixer->SetFloat(GetKey(soundType), decibels);
}

std::string SoundManager::GetKey(SoundType soundType) {
    return soundType == SoundType::Sound ? "sfx" : "music";
}

// Takes the mixer parameter's own name, such as the "sfx" that GetKey returns, and leaves the
// saved setting alone.
void SoundManager::TurnOff(const std::string& soundType) {
    if (!mixer) return;
    mixer->SetFloat(soundType, kOffDecibels);
}

// ---- sources ----

AudioSource* SoundManager::MakeSource(const Clip& clip,
                                      const std::shared_ptr<AudioMixerGroup>& group, bool loop,
                                      bool playOnAwake) {
    // Added with play-on-enable off so that adding it plays nothing; the flag is set after.
    auto* source = gameObject()->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->outputAudioMixerGroup = group;
    source->loop = loop;
    source->clip = clip;
    source->playOnAwake = playOnAwake;
    return source;
}

// Reads the clip's id without a check, so callers must rule out a null clip first.
AudioSource* SoundManager::Find(std::map<ClipId, Ref<AudioSource>>& sources, const Clip& clip) {
    const auto it = sources.find(clip->instanceId());
    if (it == sources.end()) return nullptr;
    if (AudioSource* source = it->second.get()) return source;
    sources.erase(it);  // destroyed by someone else: made again on the next play
    return nullptr;
}

AudioSource* SoundManager::AddAudioSource(const Clip& sfx, bool isSFX) {
    if (!sfx || !ready_) return nullptr;
    AudioSource* source = MakeSource(sfx, isSFX ? sfxGroup : musicGroup, false, false);
    // Replaces any entry for this clip, so the play methods come here only after Find returns
    // nothing. They use the result unchecked because they have already tested the same two
    // conditions.
    playingSound[sfx->instanceId()] = source;
    return source;
}

LoopSoundRequest SoundManager::AddLoopSoundRequest(const Clip& sfx, int requesterId, bool isSFX) {
    if (!sfx || !ready_) return {};
    LoopSoundRequest request{MakeSource(sfx, isSFX ? sfxGroup : musicGroup, true, true),
                             requesterId};
    loopSound[sfx->instanceId()] = request;
    return request;
}

// ---- effects ----

void SoundManager::PlaySfxRewind(const Clip& sfx) {
    if (!sfx || !ready_) return;
    // Effect plays of a clip share one source, so restarting it cuts off the play still sounding.
    if (AudioSource* source = Find(playingSound, sfx)) {
        source->Stop();
        source->Play();
    } else {
        AddAudioSource(sfx, true)->Play();
    }
    TraceSound(sfx, "REWIND");
}

void SoundManager::PlaySfxNoRewind(const Clip& sfx) {
    if (!sfx || !ready_) return;
    if (AudioSource* source = Find(playingSound, sfx)) {
        // A request made while the clip still sounds is dropped, and leaves no trace entry either.
        if (source->isPlaying()) return;
        source->Play();
    } else {
        AddAudioSource(sfx, true)->Play();
    }
    TraceSound(sfx, "DONT_REWIND");
}

void SoundManager::PlaySfxOverride(const Clip& sfx) {
    if (!sfx || !ready_) return;
    if (AudioSource* source = Find(playingSound, sfx)) {
        source->PlayOneShot(sfx);
    } else {
        AddAudioSource(sfx, true)->Play();
    }
    TraceSound(sfx, "OVERRIDE");
}

void SoundManager::PlaySfxLoop(const Clip& sfx, int requesterId) {
    if (!sfx || !ready_) return;
    const auto it = loopSound.find(sfx->instanceId());
    if (it != loopSound.end() && it->second.source) {
        // The newest requester takes over even a loop that is already playing: if 1 starts it and
        // 2 then asks for it, StopLoopSound with 1 returns false and 2 is needed to stop it.
        it->second.requester = requesterId;
        if (it->second.source->isPlaying()) return;
        it->second.source->Play();
    } else {
        // Reached for a new clip or when the old source is gone; the new request then overwrites
        // the dead entry.
        AddLoopSoundRequest(sfx, requesterId, true).source->Play();
    }
    TraceSound(sfx, "LOOP");
}

bool SoundManager::StopLoopSound(const Clip& sfx, int requesterId) {
    if (!sfx || !ready_) return false;
    const auto it = loopSound.find(sfx->instanceId());
    if (it == loopSound.end() || it->second.requester != requesterId) return false;
    // The entry stays in the map, so the next PlaySfxLoop restarts the same source. A matching
    // requester gets true even when the source has been destroyed.
    if (AudioSource* source = it->second.source.get()) source->Stop();
    return true;
}

void SoundManager::StopSfxSound(const Clip& sfx) {
    if (!sfx || !ready_) return;
    if (AudioSource* source = Find(playingSound, sfx)) source->Stop();
}

// Voices have their own map and group, so a clip played both as an effect and as a voice uses two
// sources, and StopSfxSound does not touch the voice.
void SoundManager::PlayOtherRewind(const Clip& voice) {
    if (!voice || !ready_) return;
    AudioSource* source = Find(voiceSound, voice);
    if (source != nullptr) {
        source->Stop();
    } else {
        source = MakeSource(voice, voiceGroup, false, false);
        voiceSound[voice->instanceId()] = source;
    }
    source->Play();
    TraceSound(voice, "VOICE");
}

// ---- music ----

void SoundManager::StopAutoTask() {
    if (autoTask) StopCoroutine(autoTask);
    autoTask = {};
}

// Returning false leaves the current song and the pending next one untouched; after true, callers
// use music without checking it again.
bool SoundManager::PrepareMusic(const std::vector<Clip>& list) {
    if (list.empty()) return false;
    if (!music) {
        if (!warnedNoMusic_) {
            Log::Warning("SoundManager on '" + name() +
                         "' has no music source: set its 'music' field");
            warnedNoMusic_ = true;
        }
        return false;
    }
    // Cancelled before a new song starts, or the old timer would later cut in with its own next
    // song.
    StopAutoTask();
    if (music->isPlaying()) music->Stop();
    return true;
}

void SoundManager::StartSong(const Clip& clip) {
    music->clip = clip;
    music->Play();
    // A null clip still replaces the old one on the source; only the trace is skipped, since it
    // reads the clip's name.
    if (clip) TraceSound(clip, "MUSIC");
}

void SoundManager::PlayRandomSong(const std::vector<Clip>& list, const char* logLine) {
    if (!PrepareMusic(list)) return;
    StartSong(list[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())))]);
    music->loop = true;
    Log::Info(logLine);
}

void SoundManager::PlayGameMusic() {
    PlayRandomSong(gameMusics, "PlaygGameMusic");
}

void SoundManager::PlayHomeMusic() {
    PlayRandomSong(homeMusics, "PlaygHomeMusic");
}

void SoundManager::PlayGameMusicInList(int _id) {
    if (!PrepareMusic(gameMusics)) return;
    const int count = static_cast<int>(gameMusics.size());
    int index = 0;
    // With three songs, ids 0 to 2 pick a song, -1 picks at random and 3 falls back to 0, which is
    // how AutoNextSong returns to the start of the list.
    if (_id == -1) {
        index = Random::Range(0, count);
    } else if (_id >= 0 && _id < count) {
        index = _id;  // anything else, below -1 included, starts at the first song
    }
    const Clip& clip = gameMusics[static_cast<std::size_t>(index)];
    StartSong(clip);  // the loop flag stays as it was
    const float length = clip ? clip->length() : 0.0f;
    autoTask = StartCoroutine(AutoNextSong(index, length + kNextSongGap));
}

Routine SoundManager::AutoNextSong(int index, float delay) {
    co_await WaitForSeconds{delay};
    // Must be cleared before the call below: PlayGameMusicInList reaches StopAutoTask, which would
    // otherwise stop the very coroutine making the call.
    autoTask = {};  // this routine ends here; the next song starts its own
    PlayGameMusicInList(index + 1);
}

// ---- buttons ----

void SoundManager::PlayClickSound() {
    // The vibration depends on its own setting and is requested even when no click clip is
    // assigned.
    if (SettingData::Get(SETTING::VIBRATE)) {
        Os::vibration().Vibrate(kClickVibrationMs, -1, false);
    }
    PlaySfxRewind(clickSound);
}

void SoundManager::PlayUIButtonFail() {
    PlaySfxRewind(failClickSound);
}

}  // namespace tug
