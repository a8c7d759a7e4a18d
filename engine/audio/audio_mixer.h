#pragma once
// AudioMixer: a tree of groups (Master -> Music, Sfx, ...) whose volumes are in decibels, and
// exposed parameters that let code set a group's volume by a name ("music", "sfx").
//
// A sound routed to a group is heard at the product of the gains of the group and every group
// above it. The mixer owns its groups; sources hold them by shared_ptr, and a group whose mixer
// is gone keeps its own volume and loses its parents.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tug {

/// Lowest volume in decibels; at or below it a group is silent.
inline constexpr float kAudioMinDecibels = -80.0f;
/// Highest volume in decibels a group accepts.
inline constexpr float kAudioMaxDecibels = 20.0f;

/// Linear gain of a level in decibels: 10^(dB/20); 0 at or below -80 dB.
float DecibelsToGain(float decibels);
/// Level in decibels of a linear gain: 20*log10(gain); -80 for a gain of 0 or less.
float GainToDecibels(float gain);

class AudioMixer;

class AudioMixerGroup {
  public:
    const std::string& name() const { return name_; }
    /// The group's own volume, decibels.
    float volumeDecibels() const { return volumeDb_; }
    /// Sets the group's own volume, clamped to [-80, 20] dB.
    void setVolumeDecibels(float decibels);
    /// The group above this one; nullptr for Master (or when its mixer is gone).
    std::shared_ptr<AudioMixerGroup> parent() const { return parent_.lock(); }
    /// Linear gain heard at this group: its own gain times that of every group above it.
    float EffectiveGain() const;
    /// The mixer this group belongs to, or nullptr once it is gone. Transient; do not store.
    AudioMixer* audioMixer() const { return mixer_; }

  private:
    friend class AudioMixer;
    AudioMixerGroup(std::string name, AudioMixer* mixer) : name_(std::move(name)), mixer_(mixer) {}

    std::string name_;
    AudioMixer* mixer_;
    std::weak_ptr<AudioMixerGroup> parent_;
    float volumeDb_ = 0.0f;
};

class AudioMixer {
  public:
    /// A mixer with its "Master" group.
    explicit AudioMixer(std::string name = "Mixer");
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& name() const { return name_; }
    const std::shared_ptr<AudioMixerGroup>& master() const { return groups_.front(); }

    /// Adds a group under `parent` (Master when null). Names are unique in a mixer; adding an
    /// existing name logs one error and returns nullptr.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string name,
                                              const std::shared_ptr<AudioMixerGroup>& parent = {});
    /// The group of that name, or by path from the top ("Master/Music"); nullptr when none.
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view nameOrPath) const;
    /// Every group, Master first, in the order they were added.
    const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }

    /// Exposes the volume of `group` (one of this mixer's) as `parameter`. False (with one error)
    /// when the name is taken or the group is not this mixer's.
    bool ExposeParameter(std::string parameter, const std::shared_ptr<AudioMixerGroup>& group);
    /// Names of the exposed parameters, sorted.
    std::vector<std::string> exposedParameters() const;

    /// Sets the exposed volume `parameter` in decibels (clamped to [-80, 20]). Returns false for
    /// a name that is not exposed (logged once per name) or a value that is not a number.
    bool SetFloat(std::string_view parameter, float decibels);
    /// Reads the exposed volume `parameter` into `decibels`; false when it is not exposed.
    bool GetFloat(std::string_view parameter, float& decibels) const;
    /// Puts the exposed volume back to the value it had when it was exposed.
    bool ClearFloat(std::string_view parameter);

  private:
    struct Exposed {
        std::shared_ptr<AudioMixerGroup> group;
        float initialDb = 0.0f;
    };

    std::string name_;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, Exposed, std::less<>> exposed_;
    std::set<std::string, std::less<>> warnedUnknown_;
};

}  // namespace tug
