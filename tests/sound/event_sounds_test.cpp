// Every event of the game has a sound of its own: which clip each piece of content names for
// its event, and that the generator makes each clip the same way every time.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "audio/game_sounds.h"

namespace tug {
namespace {

// Ties the sound names written in the content's JSON to the clips the generator can make, without
// starting a world: the documents are read as plain data and searched for the component that names
// a clip. The first test walks a table of events and keeps two maps, event to clip and clip to
// event, so an event with two clips fails and so does a clip shared by two events. The second test
// works on the generator alone. Both take their clips from GameSounds::All(), so a clip added
// there is checked for repeatability with no edit here.
const std::filesystem::path kContent = std::filesystem::path(TUG_SOURCE_DIR) / "content";

// A file that can't be opened leaves the text empty, and the parser throws on empty text just as
// it does on malformed JSON, so a wrong path fails the test here instead of looking like a missing
// component.
nlohmann::json ReadContent(const std::string& file) {
    std::ifstream in(kContent / file);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/true,
                                 /*ignore_comments=*/true);
}

/// The first component of type `type` on an object named `object` (any object when empty),
/// searched through the document's roots and children; null when there is none.
const nlohmann::json* FindComponent(const nlohmann::json& node, const std::string& object,
                                    const std::string& type) {
    // "roots" and "children" hold arrays, so the recursion below comes back through this branch;
    // items are tried in order and the first hit ends the search.
    if (node.is_array()) {
        for (const auto& item : node) {
            if (const auto* found = FindComponent(item, object, type)) return found;
        }
        return nullptr;
    }
    // Numbers and strings hold no components, and value() further down throws on anything but an
    // object.
    if (!node.is_object()) return nullptr;
    // A node's own components are tried before its children. A node with the right name but
    // without the component doesn't end the search: a later or deeper object of the same name can
    // still match.
    if ((object.empty() || node.value("name", "") == object) && node.contains("components")) {
        for (const auto& component : node["components"]) {
            // The pointer leads into the caller's document and is valid only as long as that
            // document lives.
            if (component.value("type", "") == type) return &component;
        }
    }
    for (const char* list : {"roots", "children"}) {
        if (node.contains(list)) {
            if (const auto* found = FindComponent(node[list], object, type)) return found;
        }
    }
    return nullptr;
}

TEST(SoundForEveryEvent, EachEventPlaysItsOwnGeneratedClip) {
    struct Case {
        const char* event;
        const char* file;
        const char* object;  // empty: the first such component anywhere in the file
        const char* component;
        const char* field;
        const char* clip;
    };
    // An event may have several rows, one for each place that plays it; such rows must agree on
    // the clip. Both "munch" rows, for example, expect "audio/munch.wav".
    const Case cases[] = {
        {"completion", "scenes/Gameplay.json", "Interface", "GameUIManager", "CompleteSound",
         "complete"},
        {"badge", "scenes/Gameplay.json", "ImageComplete", "PopIn", "Sound", "pop"},
        {"munch", "levels/level_28.json", "Mouth", "PlaySound", "Sound", "munch"},
        {"munch", "levels/level_10.json", "Cow", "AnimalReaction", "ChewSound", "munch"},
        {"water", "levels/level_29.json", "Socket", "PlaySound", "Sound", "water"},
        {"zip", "levels/level_30.json", "", "Pants", "ZipSound", "zip"},
        {"fail", "levels/level_30.json", "", "Pants", "FailSound", "fail"},
        {"break", "effects/EffectManager.json", "EffectManager", "EffectManager", "BreakSound",
         "break"},
        {"swing", "scenes/Home.json", "Weight", "HangingToy", "SwingSound", "swing"},
        {"swing", "levels/level_25.json", "", "SwingSound", "Sound", "swing"},
        {"impact", "levels/level_12.json", "Crate3", "PlaySoundWhenCollide", "Sound", "knock"},
        {"click", "templates/SoundManager.json", "SoundManager", "SoundManager", "clickSound",
         "click"},
        {"refused", "templates/SoundManager.json", "SoundManager", "SoundManager", "failClickSound",
         "fail_click"},
    };
    std::set<std::string> generated;
    // Content names a clip with its folder while the generator lists the bare file name, so the
    // prefix makes the two comparable.
    for (const auto& entry : GameSounds::All()) generated.insert("audio/" + entry.file);
    std::map<std::string, std::string> clipOfEvent;
    std::map<std::string, std::string> eventOfClip;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " in " + c.file);
        const nlohmann::json document = ReadContent(c.file);
        const nlohmann::json* component = FindComponent(document, c.object, c.component);
        ASSERT_NE(component, nullptr) << c.component << " on '" << c.object << "'";
        ASSERT_TRUE(component->contains(c.field)) << c.field;
        const std::string clip = (*component)[c.field].get<std::string>();
        EXPECT_EQ(clip, std::string("audio/") + c.clip + ".wav");
        EXPECT_TRUE(generated.count(clip)) << clip << " is not made by the sound generator";
        // One clip per event, and no clip serving two events.
        auto [event, newEvent] = clipOfEvent.emplace(c.event, clip);
        // emplace leaves an existing entry alone, so this is the clip of the event's first row:
        // the second "swing" row is compared with what the first one stored.
        EXPECT_EQ(event->second, clip) << "the event has two clips";
        auto [owner, newClip] = eventOfClip.emplace(clip, c.event);
        EXPECT_EQ(owner->second, c.event) << clip << " also plays for " << owner->second;
    }
}

TEST(GeneratedSounds, EachClipComesOutTheSameEveryTimeAndNoTwoAreAlike) {
    std::map<std::string, std::vector<float>> seen;
    for (const auto& entry : GameSounds::All()) {
        SCOPED_TRACE(entry.file);
        const auto first = entry.make();
        const auto second = entry.make();
        // The lengths must match before the loop, which reads the second clip up to the first
        // one's length.
        ASSERT_EQ(first->samples(), second->samples());
        std::vector<float> samples(static_cast<std::size_t>(first->samples()));
        for (std::int64_t i = 0; i < first->samples(); ++i) {
            samples[static_cast<std::size_t>(i)] = first->Sample(i, 0);
            ASSERT_EQ(first->Sample(i, 0), second->Sample(i, 0)) << "sample " << i;
        }
        EXPECT_GT(first->Peak(), 0.3f) << "loud enough to be heard";
        // The current clip isn't in the map yet, so it meets only the earlier ones and each pair
        // is compared once. Two clips count as different if their lengths or a single sample
        // differ.
        for (const auto& [other, otherSamples] : seen) {
            EXPECT_NE(samples, otherSamples) << "the same sound as " << other;
        }
        seen.emplace(entry.file, std::move(samples));
    }
}

}  // namespace
}  // namespace tug
