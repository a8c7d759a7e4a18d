// The game's sound content: the mixer document, the SoundManager template and the generated
// WAV files under content/audio/.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "audio/game_sounds.h"
#include "audio/sound_assets.h"
#include "audio/sound_manager.h"
#include "audio/sound_types.h"
#include "engine/audio/audio_assets.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/wav.h"
#include "engine/core/content_error.h"
#include "engine/core/template.h"
#include "engine/testing/world_test.h"

namespace tug {
namespace {

// Loads the real sound content and checks it against the code that uses it. The fixture builds a
// world with a recording audio device, points it at the content folder, registers the component
// types and installs the sound assets; after that the tests can find the mixer by name,
// instantiate the manager's template and play through it. The plain tests at the end need no
// world: they compare the stored WAV files with freshly made clips and measure the shape of the
// songs and clicks.
const std::filesystem::path kContent = std::filesystem::path(TUG_SOURCE_DIR) / "content";

class SoundContentTest : public WorldTest {
  protected:
    SoundContentTest() {
        auto recorder = std::make_unique<NullAudioDevice>();
        // The raw pointer is taken before the move, which leaves the unique_ptr empty. The audio
        // system owns the device from then on, so the pointer must not be used after the world is
        // gone.
        device = recorder.get();
        world.AddSystem<AudioSystem>(std::move(recorder));
        world.SetContentRoot(kContent);
        // Templates name their component types by text, such as "SoundManager", so the types are
        // registered before a test loads one.
        RegisterAudioTypes();
        RegisterSoundTypes();
        InstallSoundAssets(kContent);
    }
    ~SoundContentTest() override {
        // The template cache and the audio assets are static and outlive the world; clearing them
        // keeps one test's content from reaching the next.
        Template::ClearCache();
        AudioAssets::Clear();
    }
    NullAudioDevice* device = nullptr;
};

TEST_F(SoundContentTest, TheMixerHasMusicSfxAndVoiceUnderMasterWithTwoSwitches) {
    auto mixer = AudioAssets::FindMixer("Main");
    ASSERT_NE(mixer, nullptr);
    for (const char* group : {"Master/Music", "Master/Sfx", "Master/Voice"}) {
        ASSERT_NE(mixer->FindGroup(group), nullptr) << group;
        EXPECT_EQ(mixer->FindGroup(group)->volumeDecibels(), 0.0f) << group;
    }
    // The comparison is of ordered lists, so swapping the two switches in the mixer document fails
    // here too.
    EXPECT_EQ(mixer->exposedParameters(), (std::vector<std::string>{"music", "sfx"}));
    // By the decibel formula -80 dB is a factor of 0.0001, yet the next line asks for exactly 0:
    // the bottom of the range has to count as silence, not as very quiet.
    mixer->SetFloat("sfx", -80.0f);
    EXPECT_EQ(mixer->FindGroup("Sfx")->EffectiveGain(), 0.0f);
    EXPECT_GT(mixer->FindGroup("Voice")->EffectiveGain(), 0.99f) << "voices are not effects";
}

TEST_F(SoundContentTest, TheTemplateHoldsAWiredManager) {
    GameObject* root = Instantiate(*Template::Load("templates/SoundManager"));
    auto* manager = root->GetComponent<SoundManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(SoundManager::Get(), manager);

    ASSERT_TRUE(manager->music);
    EXPECT_EQ(manager->music->gameObject()->transform()->parent(), root->transform());
    EXPECT_FALSE(manager->music->playOnAwake);
    const auto mixer = AudioAssets::FindMixer("Main");
    // These checks compare pointers, not names: the manager and its music player must share the
    // very mixer and group objects that the assets hand out, or a volume set on one would not
    // reach the other.
    EXPECT_EQ(manager->mixer, mixer);
    EXPECT_EQ(manager->music->outputAudioMixerGroup, mixer->FindGroup("Music"));
    EXPECT_EQ(manager->musicGroup, mixer->FindGroup("Music"));
    EXPECT_EQ(manager->sfxGroup, mixer->FindGroup("Sfx"));
    EXPECT_EQ(manager->voiceGroup, mixer->FindGroup("Voice"));

    struct Clip {
        // A reference to the manager's own field, not a copy; it holds because the manager and its
        // song lists stay unchanged during the loop.
        const std::shared_ptr<AudioClip>& clip;
        const char* name;
    };
    // The sizes are asserted because the list below indexes both vectors at 0.
    ASSERT_EQ(manager->homeMusics.size(), 1u);
    ASSERT_EQ(manager->gameMusics.size(), 3u);
    for (const Clip& c :
         {Clip{manager->clickSound, "click"}, Clip{manager->failClickSound, "fail_click"},
          Clip{manager->popupOpenSfx, "popup_open"}, Clip{manager->popupCloseSfx, "popup_close"},
          Clip{manager->homeMusics[0], "home_song"}, Clip{manager->gameMusics[0], "game_song"}}) {
        ASSERT_NE(c.clip, nullptr) << c.name;
        EXPECT_EQ(c.clip->name(), c.name);
    }

    // Working as wired: the home song through Music, the click through Sfx.
    manager->PlayHomeMusic();
    manager->PlayClickSound();
    world.StepFrames(1);
    EXPECT_EQ(device->ActiveVoicesOf("home_song"), 1);
    EXPECT_EQ(device->ActiveVoicesOf("click"), 1);
    manager->Set(false, SoundType::Music);
    world.StepFrames(1);
    // The gain is checked, not the voices: switching music off has to silence the player, whether
    // or not its voice goes on.
    EXPECT_EQ(manager->music->EffectiveGain(), 0.0f);
}

TEST_F(SoundContentTest, AnUnknownMixerIsAnErrorNamingThePlace) {
    // Sound JSON apart from the mixer's name, so the error can come only from the lookup of
    // "Elsewhere". The file name passed to Parse is a label that the error must carry; the text
    // comes from this string.
    const char* document = R"({"name": "M", "components": [{"type": "SoundManager",
                               "mixer": "Elsewhere"}]})";
    try {
        Template::Parse(document, "broken.json");
        FAIL() << "the template loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "broken.json");
        // The place is a path into the document: first entry of "components", field "mixer".
        EXPECT_EQ(e.where(), "/components/0/mixer");
        EXPECT_NE(e.problem().find("Elsewhere"), std::string::npos) << e.problem();
    }
}

TEST(GeneratedSounds, TheFilesInContentAreWhatTheGeneratorMakes) {
    for (const auto& entry : GameSounds::All()) {
        SCOPED_TRACE(entry.file);
        const auto path = kContent / "audio" / entry.file;
        EXPECT_LT(std::filesystem::file_size(path), 200u * 1024u);
        WavLoadResult loaded = LoadWav(path.string());
        ASSERT_TRUE(loaded) << loaded.error;
        const auto made = entry.make();
        EXPECT_EQ(loaded.clip->name(), made->name());
        EXPECT_EQ(loaded.clip->channels(), 1);
        EXPECT_EQ(loaded.clip->frequency(), GameSounds::kRate);
        // The loop below indexes the stored data by the made clip's sample count, so a shorter
        // file has to stop the test here.
        ASSERT_EQ(loaded.clip->samples(), made->samples()) << "run soundgen to make it again";
        // A bit of the last place may differ between maths libraries; a real change does more.
        const auto stored = loaded.clip->int16Data();
        // Keeping the largest difference gives one failure per clip instead of one per sample.
        // Both sides are compared as 16-bit values: 1200 against 1201 passes, 1200 against 1202
        // fails.
        int worst = 0;
        for (std::int64_t i = 0; i < made->samples(); ++i) {
            worst = std::max(worst, std::abs(int(stored[static_cast<std::size_t>(i)]) -
                                             int(FloatToInt16(made->Sample(i, 0)))));
        }
        EXPECT_LE(worst, 1) << "run soundgen to make it again";
    }
}

TEST(GeneratedSounds, SongsAreWholeBarsThatLoopWithoutAJump) {
    struct Song {
        std::shared_ptr<AudioClip> clip;
        float seconds;
    };
    // Each length is beats times 60 over beats per minute: 8 beats at 120 make 4 s, 8 at 110 about
    // 4.36 s.
    for (const Song& s : {Song{GameSounds::HomeSong(), 8 * 60.0f / 120.0f},
                          Song{GameSounds::GameSong(), 6 * 60.0f / 90.0f},
                          Song{GameSounds::GameSong2(), 8 * 60.0f / 110.0f},
                          Song{GameSounds::GameSong3(), 6 * 60.0f / 84.0f}}) {
        SCOPED_TRACE(s.clip->name());
        // One sample of slack, since a length such as 4.36... s need not be a whole number of
        // samples.
        EXPECT_NEAR(s.clip->length(), s.seconds, 1.0f / GameSounds::kRate);
        EXPECT_GT(s.clip->Peak(), 0.5f);
        const std::int64_t last = s.clip->samples() - 1;
        // The step from the last sample back to the first is no bigger than a quiet passage's.
        EXPECT_LT(std::fabs(s.clip->Sample(last, 0) - s.clip->Sample(0, 0)), 0.01f);
        // Sound throughout: no silent second anywhere in the loop.
        for (float at = 0.0f; at + 0.25f <= s.seconds; at += 0.25f) {
            // Each window is a quarter of a second, and the loop condition drops an incomplete
            // last one: in a song of 4.36 s the last window starts at 4.0 s and the final 0.11 s
            // is not looked at.
            float loudest = 0.0f;
            const auto from = static_cast<std::int64_t>(at * GameSounds::kRate);
            for (std::int64_t i = from; i < from + GameSounds::kRate / 4; ++i) {
                loudest = std::max(loudest, std::fabs(s.clip->Sample(i, 0)));
            }
            EXPECT_GT(loudest, 0.05f) << "quiet at " << at << " s";
        }
    }
}

TEST(GeneratedSounds, TheRefusedClickIsTwoBuzzesAndTheClickIsShort) {
    const auto fail = GameSounds::FailClick();
    // The highest absolute sample from `from` up to but not including `to`, both in seconds and
    // turned into sample indexes with the clip's own rate.
    auto loudest = [&](float from, float to) {
        float peak = 0.0f;
        for (auto i = static_cast<std::int64_t>(from * fail->frequency());
             i < static_cast<std::int64_t>(to * fail->frequency()); ++i) {
            peak = std::max(peak, std::fabs(fail->Sample(i, 0)));
        }
        return peak;
    };
    EXPECT_GT(loudest(0.0f, 0.09f), 0.3f);
    // The 5 ms on either side of this window belong to no check, which leaves room for the buzzes
    // to fade out and in.
    EXPECT_LT(loudest(0.095f, 0.135f), 0.01f) << "a gap between the two buzzes";
    EXPECT_GT(loudest(0.14f, 0.23f), 0.3f);
    EXPECT_LT(GameSounds::Click()->length(), 0.1f);
}

}  // namespace
}  // namespace tug
