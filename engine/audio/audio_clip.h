#pragma once
// AudioClip: a sound held in memory as interleaved PCM samples (float or 16-bit integer).
//
// Clips are shared, immutable assets: build one with Create (or LoadWav, or the Synth helpers)
// and hand the std::shared_ptr to audio sources and devices. A clip's instanceId is its identity
// for "one source per clip" bookkeeping.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tug {

enum class AudioSampleFormat { Float32, Int16 };

class AudioClip {
  public:
    /// A clip of interleaved float samples in [-1, 1]; `frequency` in samples per second per
    /// channel. Returns nullptr (and logs one error) for a bad channel count or rate, or a sample
    /// count that is not a multiple of the channel count.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples,
                                             int channels, int frequency);
    /// The same for interleaved signed 16-bit samples.
    static std::shared_ptr<AudioClip> CreateInt16(std::string name,
                                                  std::vector<std::int16_t> samples, int channels,
                                                  int frequency);

    const std::string& name() const { return name_; }
    /// Unique for the process, never reused.
    std::uint64_t instanceId() const { return id_; }
    AudioSampleFormat format() const;
    int channels() const { return channels_; }
    /// Samples per second per channel.
    int frequency() const { return frequency_; }
    /// Sample frames (samples per channel).
    std::int64_t samples() const { return frames_; }
    /// Length in seconds.
    float length() const { return static_cast<float>(static_cast<double>(frames_) / frequency_); }

    /// Raw interleaved data; the span is empty when the clip is of the other format.
    std::span<const float> floatData() const;
    std::span<const std::int16_t> int16Data() const;
    /// One sample as a float in [-1, 1]; 0 outside the clip.
    float Sample(std::int64_t frame, int channel) const;
    /// Every sample as interleaved floats in [-1, 1].
    std::vector<float> GetData() const;

    /// Peak absolute sample value in [0, 1] (0 for silence).
    float Peak() const;

  private:
    AudioClip(std::string name, int channels, int frequency);

    std::string name_;
    std::uint64_t id_;
    int channels_;
    int frequency_;
    std::int64_t frames_ = 0;
    std::variant<std::vector<float>, std::vector<std::int16_t>> data_;
};

/// Float sample in [-1, 1] to 16-bit, rounding and clipping.
std::int16_t FloatToInt16(float sample);
/// 16-bit sample to a float in [-1, 1).
inline float Int16ToFloat(std::int16_t sample) {
    return static_cast<float>(sample) / 32768.0f;
}

}  // namespace tug
