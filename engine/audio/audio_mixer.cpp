/*
 * Turns decibel volumes into linear gains through a tree of groups, and maps exposed parameter
 * names onto those volumes. Master is made in the constructor and stays at the front of the list;
 * a later group can only hang under one already in the same mixer, so walking upwards ends at
 * Master. Groups hold a weak link to their parent and a raw pointer to the mixer, which the
 * destructor clears because callers may still hold groups. Parameters act on the group's own
 * volume, so direct changes to the group show through GetFloat too.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"

namespace tug {

float DecibelsToGain(float decibels) {
    if (!(decibels > kAudioMinDecibels)) return 0.0f;  // also NaN
    // -20 dB gives 0.1 and 0 dB gives 1; the cap at 20 dB limits the gain to 10.
    return std::pow(10.0f, std::min(decibels, kAudioMaxDecibels) / 20.0f);
}

float GainToDecibels(float gain) {
    // The negated test also catches NaN, and keeps zero and negative gains away from log10.
    if (!(gain > 0.0f)) return kAudioMinDecibels;
    return std::clamp(20.0f * std::log10(gain), kAudioMinDecibels, kAudioMaxDecibels);
}

void AudioMixerGroup::setVolumeDecibels(float decibels) {
    // Only NaN differs from itself. Clamp would store it, so the old volume is kept instead.
    if (decibels != decibels) return;
    volumeDb_ = std::clamp(decibels, kAudioMinDecibels, kAudioMaxDecibels);
}

float AudioMixerGroup::EffectiveGain() const {
    float gain = DecibelsToGain(volumeDb_);
    // Stops early once the product is 0, since no ancestor can raise it again. A group at -20 dB
    // under a parent at -20 dB, with Master at 0 dB, gives 0.1 * 0.1 = 0.01.
    for (auto group = parent(); group && gain > 0.0f; group = group->parent()) {
        gain *= DecibelsToGain(group->volumeDb_);
    }
    return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    // The group's constructor is private and open to this class as a friend, so make_shared could
    // not call it. Master's parent link stays empty, which marks the top.
    groups_.push_back(std::shared_ptr<AudioMixerGroup>(new AudioMixerGroup("Master", this)));
}

AudioMixer::~AudioMixer() {
    for (auto& group : groups_) group->mixer_ = nullptr;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(
    std::string name, const std::shared_ptr<AudioMixerGroup>& parent) {
    if (parent && parent->mixer_ != this) {
        Log::Errorf("AudioMixer '{}': group '{}' cannot hang under '{}' of another mixer", name_,
                    name, parent->name());
        return nullptr;
    }
    // A '/' would clash with the path separator in FindGroup, and unique names let a bare name
    // identify one group. "Master" counts as taken.
    if (name.empty() || name.find('/') != std::string::npos ||
        std::any_of(groups_.begin(), groups_.end(),
                    [&](const auto& g) { return g->name() == name; })) {
        Log::Errorf("AudioMixer '{}': group name '{}' is empty, has a '/' or is taken", name_,
                    name);
        return nullptr;
    }
    std::shared_ptr<AudioMixerGroup> group(new AudioMixerGroup(std::move(name), this));
    group->parent_ = parent ? parent : master();
    groups_.push_back(group);
    return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') == std::string_view::npos) {
        for (const auto& g : groups_) {
            if (g->name() == nameOrPath) return g;
        }
        return nullptr;
    }
    // A path: each step must be a child of the previous one.
    std::shared_ptr<AudioMixerGroup> current;
    std::size_t start = 0;
    // The `<=` gives a trailing slash one more, empty step: "Master/" then fails, because no group
    // has an empty name. For "Master/Music" the steps end when start becomes 13, past the size of
    // 12.
    while (start <= nameOrPath.size()) {
        const std::size_t end = std::min(nameOrPath.find('/', start), nameOrPath.size());
        const std::string_view step = nameOrPath.substr(start, end - start);
        std::shared_ptr<AudioMixerGroup> next;
        for (const auto& g : groups_) {
            // In the first step `current` is null, so only Master can match and a path must begin
            // there.
            if (g->name() == step && g->parent() == current) next = g;
        }
        if (!next) return nullptr;
        current = next;
        start = end + 1;
    }
    return current;
}

bool AudioMixer::ExposeParameter(std::string parameter,
                                 const std::shared_ptr<AudioMixerGroup>& group) {
    if (!group || group->mixer_ != this) {
        Log::Errorf("AudioMixer '{}': cannot expose '{}' on a group of another mixer", name_,
                    parameter);
        return false;
    }
    if (parameter.empty() || exposed_.count(parameter) != 0) {
        Log::Errorf("AudioMixer '{}': parameter name '{}' is empty or already exposed", name_,
                    parameter);
        return false;
    }
    // The volume at this moment is what ClearFloat later restores, so set the group's starting
    // level before exposing it.
    exposed_.emplace(std::move(parameter), Exposed{group, group->volumeDecibels()});
    return true;
}

std::vector<std::string> AudioMixer::exposedParameters() const {
    std::vector<std::string> names;
    for (const auto& [name, _] : exposed_) names.push_back(name);
    return names;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    const auto it = exposed_.find(parameter);
    if (it == exposed_.end()) {
        // The insertion succeeds only the first time a name is seen, so a call repeated every
        // frame logs one warning. The name still works if it is exposed later.
        if (warnedUnknown_.emplace(parameter).second) {
            Log::Warningf(
                "AudioMixer '{}': SetFloat('{}'): no such exposed parameter; expose it "
                "first (exposed: {})",
                name_, parameter, fmt::join(exposedParameters(), ", "));
        }
        return false;
    }
    if (decibels != decibels) {
        Log::Errorf("AudioMixer '{}': SetFloat('{}') was given NaN; the volume is unchanged", name_,
                    parameter);
        return false;
    }
    it->second.group->setVolumeDecibels(decibels);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    const auto it = exposed_.find(parameter);
    // `decibels` is left untouched when the name is unknown.
    if (it == exposed_.end()) return false;
    decibels = it->second.group->volumeDecibels();
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    const auto it = exposed_.find(parameter);
    if (it == exposed_.end()) return false;
    it->second.group->setVolumeDecibels(it->second.initialDb);
    return true;
}

}  // namespace tug
