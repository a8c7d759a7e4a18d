/*
 * Checks how audio content is found by name: mixers built from JSON documents, and clips and mixer
 * groups resolved from the strings written in component fields. Names go through the static
 * AudioAssets registry, while names of WAV files are looked up below a root folder given to the
 * loaders. The loaders must be installed before a field is read, and the registry is cleared after
 * each test that uses it. Bad input is expected to name the place and the problem.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/audio/audio_assets.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav.h"
#include "engine/core/content_error.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tug {
namespace {

using nlohmann::json;

TEST(MixerDocument, BuildsGroupsVolumesAndExposedParameters) {
    const auto mixer = AudioMixerFromJson(json::parse(R"({
        "name": "Main",
        "groups": [{"name": "Music"}, {"name": "Sfx", "volume": -6.0206},
                   {"name": "Voice", "parent": "Sfx"}],
        "exposed": {"music": "Music", "sfx": "Sfx"}})"),
                                          "main.mixer.json");
    EXPECT_EQ(mixer->name(), "Main");
    // The path starts at "Master", the root group above all others, although the document never
    // mentions it.
    ASSERT_NE(mixer->FindGroup("Master/Sfx/Voice"), nullptr);
    // Voice sets no volume of its own and takes its parent's: 10^(-6.0206 / 20) is about 0.5.
    EXPECT_NEAR(mixer->FindGroup("Voice")->EffectiveGain(), 0.5f, 1e-4f);
    EXPECT_EQ(mixer->exposedParameters(), (std::vector<std::string>{"music", "sfx"}));
    EXPECT_TRUE(mixer->SetFloat("music", -80.0f));
    // The lowest level counts as silence. By the formula -80 dB would still be a gain of 0.0001,
    // but the result is exactly 0.
    EXPECT_EQ(mixer->FindGroup("Music")->EffectiveGain(), 0.0f);
}

// The messages follow the form file, JSON pointer, problem. They are compared in full, so any
// change of wording has to be made here too.
TEST(MixerDocument, BadDocumentsNameThePlaceAndTheProblem) {
    struct Case {
        const char* doc;
        const char* error;
    };
    // Each document holds a single fault, so the expected message does not depend on the order of
    // the checks. A group's parent is looked up among the groups read so far, which is why B
    // before A fails although A does exist.
    const Case cases[] = {
        {R"([])", "m.json: /: expected an object, got array"},
        {R"({"nmae": "x"})", "m.json: /nmae: unknown field (expected name, groups, exposed)"},
        {R"({"groups": {}})", "m.json: /groups: expected an array, got object"},
        {R"({"groups": [{"name": "A", "volume": 30}]})",
         "m.json: /groups/0/volume: expected decibels from -80 to 20"},
        {R"({"groups": [{"name": "A"}, {"name": "A"}]})",
         "m.json: /groups/1/name: group name 'A' is empty, has a '/' or is taken"},
        {R"({"groups": [{"name": "B", "parent": "A"}, {"name": "A"}]})",
         "m.json: /groups/0/parent: unknown group 'A' (a parent must be listed before its "
         "children)"},
        {R"({"groups": [{"parent": "Master"}]})",
         "m.json: /groups/0/name: expected the group's name as a string"},
        {R"({"exposed": {"music": "Musc"}})", "m.json: /exposed/music: unknown group 'Musc'"},
    };
    for (const Case& c : cases) {
        try {
            AudioMixerFromJson(json::parse(c.doc), "m.json");
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << "accepted " << c.doc;
        } catch (const ContentError& e) {
            EXPECT_STREQ(e.what(), c.error) << c.doc;
        }
    }
}

// Gives each test a temporary content folder and loaders that read from it.
class AudioContent : public ::testing::Test {
  protected:
    void SetUp() override {
        // One folder per test process: ctest runs the tests of this program side by side.
        root = std::filesystem::temp_directory_path() /
               ("tug_audio_content_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "sounds");
        InstallAudioAssetLoaders(root);
    }
    void TearDown() override {
        // The registry outlives the test, so without this its clips and mixers would still be
        // found by the next one.
        AudioAssets::Clear();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(AudioContent, ClipAndGroupFieldsResolveByName) {
    auto click = Synth::MakeClip("click", Synth::Noise(0.02f, 8000), 8000);
    AudioAssets::AddClip("click", click);
    auto mixer = std::make_shared<AudioMixer>("Main");
    auto music = mixer->AddGroup("Music");
    AudioAssets::AddMixer(mixer);
    // Only the file is written here; the clip is not added under this name, so the lookup below
    // has to read it from disk.
    ASSERT_TRUE(SaveWav(*click, (root / "sounds" / "pop.wav").string()));

    World world;
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    const TypeInfo* type = TypeRegistry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    LoadContext ctx("scene.json");
    // Fields are set through the type registry from a JSON value, so the test exercises name
    // resolution rather than a plain assignment.
    type->FindField("clip")->read(*source, json("click"), ctx);
    EXPECT_EQ(source->clip, click);
    type->FindField("outputAudioMixerGroup")->read(*source, json("Main/Music"), ctx);
    EXPECT_EQ(source->outputAudioMixerGroup, music);
    // The same group is found with or without "Master" in the path.
    EXPECT_EQ(AudioAssets::FindGroup("Main/Master/Music"), music);

    type->FindField("clip")->read(*source, json("sounds/pop.wav"), ctx);
    ASSERT_NE(source->clip, nullptr);
    // Exact equality: writing the clip to WAV and reading it back must not change a sample.
    EXPECT_EQ(source->clip->samples(), click->samples());
    EXPECT_EQ(AudioAssets::FindClip("sounds/pop.wav"), source->clip);  // read once
}

TEST_F(AudioContent, UnknownReferencesStopTheLoadWithTheirName) {
    // The string is reused, but each check looks for its own text, so a message left over from the
    // call before would not pass.
    std::string error;
    EXPECT_EQ(AssetResolver<AudioClip>::Resolve("clack", error), nullptr);
    EXPECT_NE(error.find("no clip of that name"), std::string::npos) << error;
    EXPECT_EQ(AssetResolver<AudioClip>::Resolve("sounds/missing.wav", error), nullptr);
    EXPECT_NE(error.find("missing.wav: cannot open the file"), std::string::npos) << error;
    // A path that climbs out of the root folder is refused for that reason, not reported as a
    // missing file.
    EXPECT_EQ(AssetResolver<AudioClip>::Resolve("../outside.wav", error), nullptr);
    EXPECT_NE(error.find("stay inside it"), std::string::npos) << error;
    EXPECT_EQ(AssetResolver<AudioMixerGroup>::Resolve("Main/Music", error), nullptr);
    EXPECT_EQ(error, "no mixer group 'Main/Music' (write <mixer>/<group> of a known mixer)");

    World world;
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    LoadContext ctx("level.json");
    try {
        TypeRegistry::Find("AudioSource")->FindField("clip")->read(*source, json("clack"), ctx);
        ADD_FAILURE() << "accepted an unknown clip";
    } catch (const ContentError& e) {
        // The error carries the name given to the LoadContext, so it points at the document being
        // loaded and not at the asset.
        EXPECT_EQ(e.file(), "level.json");
        EXPECT_NE(std::string(e.what()).find("cannot load 'clack'"), std::string::npos);
    }
}

}  // namespace
}  // namespace tug
