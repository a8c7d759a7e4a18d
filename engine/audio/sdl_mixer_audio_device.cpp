/*
 * Plays clips on SDL_mixer channels, or hands the calls to a null device while fallback_ is set.
 * Start takes converted samples from the cache in ChunkFor, puts them on a channel and writes the
 * voice id into channelOwner_. The mixer may reuse a finished channel before its old voice is
 * erased, so later calls check that table before they touch a channel. Update must run every
 * frame: it moves the positions on, restarts loops whose pass has ended, erases finished voices
 * and drops unused conversions. OpenOutput swaps the null device for real output and carries the
 * live voices over.
 */
#include "engine/audio/sdl_mixer_audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer_library.h"
#include "engine/log/log.h"

namespace tug {

// One clip converted for one pitch. The mixer reads straight from pcm without copying it, so pcm
// must not be resized once chunk is made, and must outlive any channel playing it. Voices share
// ownership for that reason. The clip is held weakly, so the cache does not keep it alive.
struct SdlMixerAudioDevice::Chunk {
    std::weak_ptr<const AudioClip> clip;
    std::vector<std::uint8_t> pcm;  // in the device's format
    Mix_Chunk* chunk = nullptr;     // points into pcm
    int frameBytes = 0;
    const MixerLibrary* mix = nullptr;
    // The destructor body runs before the members go, so pcm is still there when the mixer lets go
    // of the chunk.
    ~Chunk() {
        if (chunk != nullptr) mix->FreeChunk(chunk);
    }
};

namespace {
constexpr int kMaxChannels = 512;

// Cache key of a pitch in thousandths: 1.0 and 1.0004 both give 1000 and share one conversion,
// while 1.0006 gives 1001.
int PitchKey(float pitch) {
    return static_cast<int>(std::lround(pitch * 1000.0f));
}
}  // namespace

SdlMixerAudioDevice::SdlMixerAudioDevice(const SdlMixerOptions& options) : options_(options) {
    if (options.openLater) {
        // The null device keeps time for voices played before the output opens. pendingOpen_ tells
        // this waiting state from a fallback after a failed open.
        fallback_ = std::make_unique<NullAudioDevice>();
        pendingOpen_ = true;
        return;
    }
    Open();
}

bool SdlMixerAudioDevice::Open() {
    // Returns false, so a failing step can log, install the null device and leave Open in one
    // statement.
    auto fallBack = [this](const char* what, const std::string& why) {
        Log::Warningf("Audio: no audio device available ({}: {}); sounds are not heard", what, why);
        fallback_ = std::make_unique<NullAudioDevice>();
        return false;
    };
    std::string error;
    mix_ = MixerLibrary::Get(&error);
    if (mix_ == nullptr) return fallBack("SDL_mixer", error);
    // The audio subsystem is started only when nobody has done so yet, and initedSubsystem_
    // remembers it. If the program had it running already, it is left running on shutdown.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fallBack("SDL audio", SDL_GetError());
        initedSubsystem_ = true;
    }
    if (mix_->OpenAudio(options_.frequency, AUDIO_S16SYS, options_.channels, options_.chunkSize) !=
        0) {
        fallBack("Mix_OpenAudio", SDL_GetError());
        if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedSubsystem_ = false;
        return false;
    }
    int channels = 0;
    // The output may have opened with values other than those requested. ChunkFor converts to what
    // is read back here, not to options_.
    mix_->QuerySpec(&deviceFrequency_, &deviceFormat_, &channels);
    deviceChannels_ = channels;
    const int voices = std::clamp(options_.voices, 1, kMaxChannels);
    mix_->AllocateChannels(voices);
    // One entry per mixer channel, holding the id of the voice last started there; 0 means no
    // owner. Its size must follow the number of allocated channels, as it is indexed by channel.
    channelOwner_.assign(static_cast<std::size_t>(voices), 0);
    Log::Infof("Audio: output open at {} Hz, {} channels", deviceFrequency_, deviceChannels_);
    return true;
}

void SdlMixerAudioDevice::OpenOutput() {
    if (!pendingOpen_) return;
    // Cleared before the attempt, so a second call does nothing even when opening fails.
    pendingOpen_ = false;
    // fallback_ has to be empty once the output is open, because the other methods choose their
    // path by it. Keeping the old device here also allows its voices to be read below, or the
    // device to be put back.
    std::unique_ptr<NullAudioDevice> early = std::move(fallback_);
    std::map<VoiceId, EarlyVoice> earlyVoices = std::move(earlyVoices_);
    earlyVoices_.clear();
    if (!Open()) {
        fallback_ = std::move(early);  // its voices go on keeping time, unheard
        return;
    }
    // Voices started before the output opened go on from where their time has got to, under
    // the same identities.
    allPaused_ = early->allPaused();
    for (auto& [id, voice] : earlyVoices) {
        const VoiceState state = early->State(id);
        // Stop does not remove entries from earlyVoices_, so a voice stopped or ended early is
        // recognised by its state and left out.
        if (state == VoiceState::None) continue;
        VoiceParams params = voice.params;
        params.startTime = early->Position(id);
        // Start knows only about the pause of all output; a voice's own pause has to be set again
        // once it is on a channel.
        if (Start(id, voice.clip, params) != 0 && state == VoiceState::Paused) {
            SetPaused(id, true);
        }
    }
}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
    // With a fallback there is no open output to close, and mix_ may be null.
    if (fallback_) return;
    // The order matters: silence all channels, free the voices' partial chunks, then the cached
    // chunks, and close the mixer last, since freeing a chunk still calls into it.
    mix_->HaltChannel(-1);
    for (auto& [id, voice] : voices_) Release(voice);
    voices_.clear();
    chunks_.clear();
    mix_->CloseAudio();
    if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* SdlMixerAudioDevice::backendName() const {
    return fallback_ ? fallback_->backendName() : "sdl_mixer";
}

// Returns the clip resampled for this pitch in the device's format, converting only on the first
// request. Returns nullptr after logging when the stream or the chunk cannot be made; failures are
// not cached, so the next call tries again.
std::shared_ptr<SdlMixerAudioDevice::Chunk> SdlMixerAudioDevice::ChunkFor(
    const std::shared_ptr<const AudioClip>& clip, float pitch) {
    const auto key = std::make_pair(clip->instanceId(), PitchKey(pitch));
    if (const auto it = chunks_.find(key); it != chunks_.end()) return it->second;

    const bool isFloat = clip->format() == AudioSampleFormat::Float32;
    // Pitch is made by misstating the source rate. A 44100 Hz clip at pitch 2 is declared as 88200
    // Hz, so on a 44100 Hz device it shrinks to half as many frames and plays twice as fast, an
    // octave up.
    const int sourceRate = std::max(1, static_cast<int>(std::lround(clip->frequency() * pitch)));
    SDL_AudioStream* stream = SDL_NewAudioStream(
        isFloat ? AUDIO_F32SYS : AUDIO_S16SYS, static_cast<Uint8>(clip->channels()), sourceRate,
        deviceFormat_, static_cast<Uint8>(deviceChannels_), deviceFrequency_);
    if (stream == nullptr) {
        Log::Errorf("Audio: clip '{}' cannot be converted for output: {}", clip->name(),
                    SDL_GetError());
        return nullptr;
    }
    const void* source = isFloat ? static_cast<const void*>(clip->floatData().data())
                                 : static_cast<const void*>(clip->int16Data().data());
    const std::size_t sourceBytes =
        isFloat ? clip->floatData().size_bytes() : clip->int16Data().size_bytes();
    auto chunk = std::make_shared<Chunk>();
    chunk->clip = clip;
    chunk->mix = mix_;
    // For 16-bit stereo this is 16 / 8 * 2 = 4 bytes.
    chunk->frameBytes = SDL_AUDIO_BITSIZE(deviceFormat_) / 8 * deviceChannels_;
    // With no samples or a failed put, pcm stays empty and becomes a single frame of zeros below,
    // so the voice still starts and soon ends.
    if (sourceBytes > 0 && SDL_AudioStreamPut(stream, source, static_cast<int>(sourceBytes)) == 0) {
        // The stream holds back samples while it expects more input; without the flush the end of
        // the clip would be missing from the available count.
        SDL_AudioStreamFlush(stream);
        chunk->pcm.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
        const int got =
            SDL_AudioStreamGet(stream, chunk->pcm.data(), static_cast<int>(chunk->pcm.size()));
        chunk->pcm.resize(static_cast<std::size_t>(std::max(got, 0)));
    }
    SDL_FreeAudioStream(stream);
    // Keep whole frames and at least one (an empty chunk cannot be played).
    chunk->pcm.resize(chunk->pcm.size() / static_cast<std::size_t>(chunk->frameBytes) *
                      static_cast<std::size_t>(chunk->frameBytes));
    if (chunk->pcm.empty()) chunk->pcm.assign(static_cast<std::size_t>(chunk->frameBytes), 0);
    // Comes after the last resize, because the chunk keeps the address of pcm.
    chunk->chunk = mix_->QuickLoadRaw(chunk->pcm.data(), static_cast<Uint32>(chunk->pcm.size()));
    if (chunk->chunk == nullptr) {
        Log::Errorf("Audio: clip '{}' cannot be loaded for output: {}", clip->name(),
                    SDL_GetError());
        return nullptr;
    }
    chunks_.emplace(key, chunk);
    return chunk;
}

// Returns the channel used, or a negative value. Asking for channel -1 takes any free one; if none
// is free, the channels are doubled (32, 64 and so on up to 512) and the start is tried once more.
// A request for a particular channel never grows the pool.
int SdlMixerAudioDevice::StartOnChannel(int channel, Mix_Chunk* chunk, int loops) {
    int got = mix_->PlayChannelTimed(channel, chunk, loops, -1);
    if (got < 0 && channel < 0 && static_cast<int>(channelOwner_.size()) < kMaxChannels) {
        const int more = std::min(kMaxChannels, static_cast<int>(channelOwner_.size()) * 2);
        mix_->AllocateChannels(more);
        channelOwner_.resize(static_cast<std::size_t>(more), 0);
        got = mix_->PlayChannelTimed(-1, chunk, loops, -1);
    }
    return got;
}

VoiceId SdlMixerAudioDevice::Play(const std::shared_ptr<const AudioClip>& clip,
                                  const VoiceParams& params) {
    if (fallback_) {
        const VoiceId id = fallback_->Play(clip, params);
        if (pendingOpen_ && id != 0) {
            earlyVoices_[id] = {clip, params};
            // If the null device gave out id 7, nextId_ becomes 8, so a voice started after
            // opening cannot collide with one carried over.
            nextId_ = std::max(nextId_, id + 1);  // the output's voices follow on
        }
        return id;
    }
    if (!clip) return 0;
    return Start(nextId_++, clip, params);
}

// Puts a voice on a channel under an id chosen by the caller, which must not be in voices_ yet.
// Play passes a fresh id, OpenOutput the one the voice already had. Returns 0 when the clip cannot
// be converted or no channel is free.
VoiceId SdlMixerAudioDevice::Start(VoiceId id, const std::shared_ptr<const AudioClip>& clip,
                                   const VoiceParams& params) {
    Voice voice;
    voice.params = params;
    voice.params.gain = std::clamp(params.gain, 0.0f, 1.0f);
    // Written as a negation so that NaN is replaced by 1 as well as zero and negative pitches.
    if (!(voice.params.pitch > 0.0f)) voice.params.pitch = 1.0f;
    voice.chunk = ChunkFor(clip, voice.params.pitch);
    if (!voice.chunk) return 0;
    voice.length = clip->length();
    voice.position = std::clamp(params.startTime, 0.0, voice.length);

    Mix_Chunk* toPlay = voice.chunk->chunk;
    int loops = voice.params.loop ? -1 : 0;
    if (voice.position > 0.0) {
        // The first pass starts part way in; a loop goes on from the start (see Update).
        const std::size_t frames = voice.chunk->pcm.size() / voice.chunk->frameBytes;
        // The offset is taken as a fraction of the clip, so it holds for any pitch. Starting at
        // 0.5 s of a 2 s clip skips a quarter: 22050 of 88200 frames, or 11025 of 44100 at pitch
        // 2. The cap leaves one frame to play when the start is at the very end. A clip of length
        // 0 has position 0 and never gets to this division.
        const auto skip =
            std::min(frames - 1, static_cast<std::size_t>(voice.position / voice.length * frames));
        voice.partial =
            mix_->QuickLoadRaw(voice.chunk->pcm.data() + skip * voice.chunk->frameBytes,
                               static_cast<Uint32>((frames - skip) * voice.chunk->frameBytes));
        if (voice.partial != nullptr) {
            toPlay = voice.partial;
            // Looping the partial chunk would repeat only the tail, so it plays once.
            loops = 0;
        }
    }
    voice.channel = StartOnChannel(-1, toPlay, loops);
    if (voice.channel < 0) {
        Log::Warningf("Audio: no free voice for clip '{}': {}", clip->name(), SDL_GetError());
        Release(voice);
        return 0;
    }
    channelOwner_[static_cast<std::size_t>(voice.channel)] = id;
    // A channel keeps the volume of its previous voice, so the gain is set on each start.
    ApplyGain(voice);
    if (allPaused_) mix_->Pause(voice.channel);
    voices_.emplace(id, std::move(voice));
    return id;
}

// False once another voice has been started on the channel this voice used.
bool SdlMixerAudioDevice::OwnsChannel(VoiceId id, const Voice& voice) const {
    return voice.channel >= 0 && channelOwner_[static_cast<std::size_t>(voice.channel)] == id;
}

// Frees the partial chunk first, as it points into the samples that the shared chunk keeps alive.
// The caller still has to erase the voice.
void SdlMixerAudioDevice::Release(Voice& voice) {
    if (voice.partial != nullptr) {
        mix_->FreeChunk(voice.partial);
        voice.partial = nullptr;
    }
    voice.chunk.reset();
}

void SdlMixerAudioDevice::ApplyGain(const Voice& voice) const {
    // A gain of 0.5 becomes 64 of the mixer's 128 steps.
    mix_->Volume(voice.channel, static_cast<int>(std::lround(voice.params.gain * MIX_MAX_VOLUME)));
}

void SdlMixerAudioDevice::Stop(VoiceId id) {
    if (fallback_) return fallback_->Stop(id);
    const auto it = voices_.find(id);
    if (it == voices_.end()) return;
    if (OwnsChannel(id, it->second)) {
        mix_->HaltChannel(it->second.channel);
        channelOwner_[static_cast<std::size_t>(it->second.channel)] = 0;
    }
    Release(it->second);
    voices_.erase(it);
}

void SdlMixerAudioDevice::SetPaused(VoiceId id, bool paused) {
    if (fallback_) return fallback_->SetPaused(id, paused);
    const auto it = voices_.find(id);
    if (it == voices_.end() || it->second.paused == paused) return;
    it->second.paused = paused;
    // The flag is kept even without a channel: a looping voice that Update restarts later is
    // paused again from it.
    if (!OwnsChannel(id, it->second)) return;
    if (paused) {
        mix_->Pause(it->second.channel);
    } else if (!allPaused_) {
        // While all output is paused only the flag changes; SetAllPaused(false) then resumes the
        // channel.
        mix_->Resume(it->second.channel);
    }
}

void SdlMixerAudioDevice::SetGain(VoiceId id, float gain) {
    if (const auto early = earlyVoices_.find(id); early != earlyVoices_.end()) {
        // Kept up to date so that OpenOutput starts the voice with the latest value; Start does
        // the clamping.
        early->second.params.gain = gain;
    }
    if (fallback_) return fallback_->SetGain(id, gain);
    const auto it = voices_.find(id);
    if (it == voices_.end()) return;
    it->second.params.gain = std::clamp(gain, 0.0f, 1.0f);
    if (OwnsChannel(id, it->second)) ApplyGain(it->second);
}

void SdlMixerAudioDevice::SetLoop(VoiceId id, bool loop) {
    if (const auto early = earlyVoices_.find(id); early != earlyVoices_.end()) {
        early->second.params.loop = loop;
    }
    if (fallback_) return fallback_->SetLoop(id, loop);
    const auto it = voices_.find(id);
    if (it == voices_.end() || it->second.params.loop == loop) return;
    Voice& voice = it->second;
    voice.params.loop = loop;
    // Turning looping on is handled at the end of the pass (Update). Turning it off lets the
    // current pass run out.
    if (!loop && OwnsChannel(id, voice) && voice.partial == nullptr) {
        // The channel was started to loop forever, so it gets a time limit instead. At 1.5 s of a
        // 2 s clip with pitch 2, 0.5 / 2 = 0.25 s remain, giving 250 ms. A partial pass needs no
        // limit, as it plays only once.
        const double remaining =
            (voice.length - std::fmod(voice.position, std::max(voice.length, 1e-9))) /
            voice.params.pitch;
        mix_->ExpireChannel(voice.channel, std::max(1, static_cast<int>(remaining * 1000.0)));
    }
}

VoiceState SdlMixerAudioDevice::State(VoiceId id) const {
    if (fallback_) return fallback_->State(id);
    const auto it = voices_.find(id);
    if (it == voices_.end()) return VoiceState::None;
    const Voice& voice = it->second;
    // The mixer also reports a paused channel as playing, so pausing does not make a voice look
    // ended.
    const bool sounding = OwnsChannel(id, voice) && mix_->Playing(voice.channel) != 0;
    // A looping voice whose pass has just ended still counts as alive, since Update is about to
    // restart it.
    if (!sounding && !voice.params.loop) return VoiceState::None;
    return voice.paused ? VoiceState::Paused : VoiceState::Playing;
}

double SdlMixerAudioDevice::Position(VoiceId id) const {
    if (fallback_) return fallback_->Position(id);
    if (State(id) == VoiceState::None) return 0.0;
    return voices_.at(id).position;
}

int SdlMixerAudioDevice::activeVoices() const {
    if (fallback_) return fallback_->activeVoices();
    int count = 0;
    // Ended voices stay in voices_ until the next Update, so its size could be too high.
    for (const auto& [id, voice] : voices_) count += State(id) != VoiceState::None ? 1 : 0;
    return count;
}

void SdlMixerAudioDevice::SetAllPaused(bool paused) {
    if (fallback_) return fallback_->SetAllPaused(paused);
    if (allPaused_ == paused) return;
    allPaused_ = paused;
    for (const auto& [id, voice] : voices_) {
        if (!OwnsChannel(id, voice)) continue;
        if (paused) {
            mix_->Pause(voice.channel);
        } else if (!voice.paused) {
            // Voices paused on their own stay paused.
            mix_->Resume(voice.channel);
        }
    }
}

bool SdlMixerAudioDevice::allPaused() const {
    return fallback_ ? fallback_->allPaused() : allPaused_;
}

void SdlMixerAudioDevice::StopAll() {
    if (fallback_) return fallback_->StopAll();
    while (!voices_.empty()) Stop(voices_.begin()->first);
}

void SdlMixerAudioDevice::Update(double realSeconds) {
    if (fallback_) {
        fallback_->Update(realSeconds);
        // Forgetting ended voices also lets go of their clips.
        std::erase_if(earlyVoices_, [this](const auto& entry) {
            return fallback_->State(entry.first) == VoiceState::None;
        });
        return;
    }
    for (auto it = voices_.begin(); it != voices_.end();) {
        const VoiceId id = it->first;
        Voice& voice = it->second;
        if (!allPaused_ && !voice.paused && realSeconds > 0.0) {
            // Position counts clip seconds, so pitch scales it. With a length of 2 s and pitch 2,
            // a looping voice at 1.95 after 0.05 s reaches 2.05 and wraps to 0.05.
            voice.position += realSeconds * voice.params.pitch;
            if (voice.params.loop && voice.length > 0.0) {
                voice.position = std::fmod(voice.position, voice.length);
            }
        }
        const bool sounding = OwnsChannel(id, voice) && mix_->Playing(voice.channel) != 0;
        if (sounding) {
            ++it;
            continue;
        }
        if (voice.params.loop && voice.chunk) {
            // The pass ended (a first pass from an offset, or looping was switched on late):
            // go on looping from the start.
            if (voice.partial != nullptr) {
                mix_->FreeChunk(voice.partial);
                voice.partial = nullptr;
            }
            // The voice's own channel is reused unless another voice has taken it; then any free
            // one will do.
            const int preferred = OwnsChannel(id, voice) ? voice.channel : -1;
            voice.channel = StartOnChannel(preferred, voice.chunk->chunk, -1);
            if (voice.channel >= 0) {
                channelOwner_[static_cast<std::size_t>(voice.channel)] = id;
                voice.position = 0.0;
                ApplyGain(voice);
                // Starting a channel sets it running, so a pause has to be applied again.
                if (allPaused_ || voice.paused) mix_->Pause(voice.channel);
                ++it;
                continue;
            }
        }
        if (OwnsChannel(id, voice)) channelOwner_[static_cast<std::size_t>(voice.channel)] = 0;
        Release(voice);
        it = voices_.erase(it);
    }
    // Drop converted clips nobody can play any more.
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        // A use count of 1 means only the cache holds the chunk. While a voice still plays it the
        // count is higher, and it stays even though the clip is gone.
        if (it->second->clip.expired() && it->second.use_count() == 1) {
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tug
