/*
 * Builds PCM clips from float or 16-bit samples and reads them back in either format. Both
 * factories run the same shape check before constructing anything, so a clip that exists has 1 to
 * 8 channels and a sample count that divides evenly into frames. The samples sit in a variant, and
 * readers test which vector it holds; Sample, GetData and Peak convert 16-bit data to float on the
 * way out, while the span accessors expose the stored data as it is.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/log/log.h"

namespace tug {
namespace {

// Atomic, so clips built on different threads still get distinct ids.
std::atomic<std::uint64_t> gNextClipId{1};

// The channel range is tested first, which keeps the modulo below from dividing by zero. An empty
// sample vector passes and gives a clip of 0 frames; 7 samples in 2 channels are refused.
bool CheckShape(const std::string& name, std::size_t count, int channels, int frequency) {
    if (channels < 1 || channels > 8) {
        Log::Errorf("AudioClip '{}': {} channels; a clip has 1 to 8", name, channels);
        return false;
    }
    if (frequency < 1 || frequency > 384000) {
        Log::Errorf("AudioClip '{}': sample rate {} Hz is out of range (1 to 384000)", name,
                    frequency);
        return false;
    }
    if (count % static_cast<std::size_t>(channels) != 0) {
        Log::Errorf("AudioClip '{}': {} samples do not divide into {} channels", name, count,
                    channels);
        return false;
    }
    return true;
}

}  // namespace

std::int16_t FloatToInt16(float sample) {
    // Clamp would let NaN through, and casting it to an integer is undefined, so it becomes
    // silence.
    if (!(sample == sample)) return 0;  // NaN
    // The inverse of Int16ToFloat: scale by 32768, then clip at the largest positive value.
    const float scaled = std::round(std::clamp(sample, -1.0f, 1.0f) * 32768.0f);
    // An input of 1.0 scales to 32768, one more than the type can hold, and is cut to 32767; -1.0
    // gives -32768, which fits.
    return static_cast<std::int16_t>(std::min(scaled, 32767.0f));
}

AudioClip::AudioClip(std::string name, int channels, int frequency)
    : name_(std::move(name)), id_(gNextClipId++), channels_(channels), frequency_(frequency) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples,
                                             int channels, int frequency) {
    if (!CheckShape(name, samples.size(), channels, frequency)) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), channels, frequency));
    // Counted before the move below empties `samples`: 6 samples in 2 channels make 3 frames.
    clip->frames_ = static_cast<std::int64_t>(samples.size() / static_cast<std::size_t>(channels));
    clip->data_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateInt16(std::string name,
                                                  std::vector<std::int16_t> samples, int channels,
                                                  int frequency) {
    if (!CheckShape(name, samples.size(), channels, frequency)) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), channels, frequency));
    clip->frames_ = static_cast<std::int64_t>(samples.size() / static_cast<std::size_t>(channels));
    clip->data_ = std::move(samples);
    return clip;
}

AudioSampleFormat AudioClip::format() const {
    return std::holds_alternative<std::vector<float>>(data_) ? AudioSampleFormat::Float32
                                                             : AudioSampleFormat::Int16;
}

std::span<const float> AudioClip::floatData() const {
    if (const auto* v = std::get_if<std::vector<float>>(&data_)) return *v;
    return {};
}

std::span<const std::int16_t> AudioClip::int16Data() const {
    if (const auto* v = std::get_if<std::vector<std::int16_t>>(&data_)) return *v;
    return {};
}

float AudioClip::Sample(std::int64_t frame, int channel) const {
    if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
    // Samples of one frame lie side by side: frame 2, channel 1 of a stereo clip is at index 5.
    const auto index = static_cast<std::size_t>(frame * channels_ + channel);
    if (const auto* f = std::get_if<std::vector<float>>(&data_)) return (*f)[index];
    return Int16ToFloat(std::get<std::vector<std::int16_t>>(data_)[index]);
}

std::vector<float> AudioClip::GetData() const {
    if (const auto* f = std::get_if<std::vector<float>>(&data_)) return *f;
    const auto& s = std::get<std::vector<std::int16_t>>(data_);
    std::vector<float> out(s.size());
    std::transform(s.begin(), s.end(), out.begin(), Int16ToFloat);
    return out;
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    if (const auto* f = std::get_if<std::vector<float>>(&data_)) {
        // A NaN sample never compares greater, so max keeps the old peak.
        for (float v : *f) peak = std::max(peak, std::fabs(v));
    } else {
        for (std::int16_t v : std::get<std::vector<std::int16_t>>(data_)) {
            peak = std::max(peak, std::fabs(Int16ToFloat(v)));
        }
    }
    // Create does not clamp float samples, so the peak is capped here.
    return std::min(peak, 1.0f);
}

}  // namespace tug
