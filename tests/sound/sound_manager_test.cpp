// SoundManager in a headless world: mixer switches, the four effect modes on synthesized clips
// through the recording device, one source per clip, music lists and the button sounds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "tests/sound/sound_fixture.h"

namespace tug {
namespace {

// ---- mixer switches ----

TEST_F(SoundTest, SetWritesTheTypeValueInDecibelsOrMinus80) {
    SoundManager* manager = MakeManager();
    // One call of Set, with the parameter it must write, the one it must leave alone and the level
    // expected.
    struct Case {
        bool value;
        SoundType type;
        const char* changed;
        const char* untouched;
        float decibels;
    };
    const Case cases[] = {
        {true, SoundType::Music, "music", "sfx", 1.0f},
        {true, SoundType::Sound, "sfx", "music", 2.0f},
        {false, SoundType::Music, "music", "sfx", -80.0f},
        {false, SoundType::Sound, "sfx", "music", -80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.changed) + (c.value ? " on" : " off"));
        // 7 dB is neither an on level nor the off level, so finding it afterwards proves that Set
        // did not write to the other parameter.
        mixer->SetFloat("music", 7.0f);
        mixer->SetFloat("sfx", 7.0f);
        manager->Set(c.value, c.type);
        EXPECT_EQ(Decibels(c.changed), c.decibels);
        EXPECT_EQ(Decibels(c.untouched), 7.0f);
    }

    EXPECT_EQ(SoundManager::GetKey(SoundType::Sound), "sfx");
    EXPECT_EQ(SoundManager::GetKey(SoundType::Music), "music");
    // Values outside the enumeration, here 0 and 9, fall back to the music key.
    EXPECT_EQ(SoundManager::GetKey(static_cast<SoundType>(0)), "music");
    EXPECT_EQ(SoundManager::GetKey(static_cast<SoundType>(9)), "music");

    // The last case above left "sfx" at -80, so it is switched on first. Otherwise the check would
    // pass even if TurnOff did nothing.
    manager->Set(true, SoundType::Sound);
    manager->TurnOff("sfx");
    EXPECT_EQ(Decibels("sfx"), -80.0f);
}

TEST_F(SoundTest, TheEffectsSwitchSilencesEffectsThatArePlaying) {
    SoundManager* manager = MakeManager();
    auto loop = Tone("hum");
    manager->PlaySfxLoop(loop, 1);
    // The loop request has just started a voice, so the last recorded event carries its id.
    // Keeping the id lets the test follow the same voice through both switches.
    const VoiceId voice = device->events().back().voice;
    world.StepFrames(1);
    EXPECT_GT(device->GainOf(voice), 0.99f);

    manager->Set(false, SoundType::Sound);
    world.StepFrames(1);
    EXPECT_EQ(device->GainOf(voice), 0.0f);
    EXPECT_EQ(Voices("hum"), 1) << "muted, not stopped";

    manager->Set(true, SoundType::Sound);
    world.StepFrames(1);
    // A lower bound is used because "on" is written as 2 dB, a gain of about 1.26 by the usual
    // formula, not exactly 1.
    EXPECT_GT(device->GainOf(voice), 0.99f);
}

// The two cases store opposite settings for sound and music, so a mix-up of the two keys would
// show.
TEST_F(SoundTest, BeforeTheFirstFrameTheMixerFollowsTheStoredSettings) {
    struct Case {
        bool sound, music;
        float sfxDb, musicDb;
    };
    for (const Case& c : {Case{false, true, -80.0f, 1.0f}, Case{true, false, 2.0f, -80.0f}}) {
        SCOPED_TRACE(std::string("sound ") + (c.sound ? "on" : "off"));
        SettingData::Data->Set(SETTING::SOUND, c.sound);
        SettingData::Data->Set(SETTING::MUSIC, c.music);
        // Made after the settings are stored, since the first frame is when they must have reached
        // the mixer.
        SoundManager* manager = MakeManager();
        world.StepFrames(1);
        EXPECT_EQ(Decibels("sfx"), c.sfxDb);
        EXPECT_EQ(Decibels("music"), c.musicDb);
        // Removes this manager so that the next case starts with a new one and its own first
        // frame.
        DestroyImmediate(manager->gameObject());
    }
}

// ---- effect modes ----

TEST_F(SoundTest, RewindRestartsThePlayingClip) {
    SoundManager* manager = MakeManager();
    auto hit = Tone("hit", 0.5f);
    manager->PlaySfxRewind(hit);
    // 0.3 s into a 0.5 s clip, so the second request arrives while the first play is still
    // sounding.
    world.Step(0.3);
    manager->PlaySfxRewind(hit);
    EXPECT_EQ(Plays("hit"), 2);
    EXPECT_EQ(Stops("hit"), 1) << "the first play was cut short";
    EXPECT_EQ(Voices("hit"), 1);
    world.Step(0.3);  // 0.6 s after the first play, 0.3 s into the second
    EXPECT_EQ(Voices("hit"), 1);
    // Now 0.6 s into the second play, past the clip's 0.5 s, so the voice has ended by itself.
    world.Step(0.3);
    EXPECT_EQ(Voices("hit"), 0);
}

TEST_F(SoundTest, DontRewindIgnoresARequestWhileTheClipStillPlays) {
    SoundManager* manager = MakeManager();
    auto coin = Tone("coin", 0.5f);
    manager->PlaySfxNoRewind(coin);
    world.Step(0.2);
    manager->PlaySfxNoRewind(coin);
    EXPECT_EQ(Plays("coin"), 1);
    EXPECT_EQ(Stops("coin"), 0);
    // 0.6 s in total against a 0.5 s clip. The next request finds the source idle and is accepted.
    world.Step(0.4);  // ended
    manager->PlaySfxNoRewind(coin);
    EXPECT_EQ(Plays("coin"), 2);
}

TEST_F(SoundTest, OverrideLayersCopiesOnOneSource) {
    SoundManager* manager = MakeManager();
    auto pop = Tone("pop", 0.5f);
    manager->PlaySfxOverride(pop);
    // The first copy is 0.2 s in when two more start, so all three overlap within the clip's 0.5
    // s.
    world.Step(0.2);
    manager->PlaySfxOverride(pop);
    manager->PlaySfxOverride(pop);
    EXPECT_EQ(Voices("pop"), 3) << "all heard at once";
    EXPECT_EQ(Stops("pop"), 0);
    // Layering must not add components: the three voices share a single AudioSource.
    EXPECT_EQ(SourcesOn(manager), 1);
}

TEST_F(SoundTest, LoopPlaysUntilItsRequesterStopsIt) {
    SoundManager* manager = MakeManager();
    auto engine = Tone("engine", 0.5f);
    manager->PlaySfxLoop(engine, 7);
    world.Step(2.0);  // four times the clip's length
    EXPECT_EQ(Voices("engine"), 1);
    // Passing the end of the clip while looping does not count as an end, so the device records no
    // End event.
    EXPECT_EQ(device->CountEvents(AudioEventKind::End, "engine"), 0);

    // The loop was requested by 7, so a stop from 8 returns false and changes nothing.
    EXPECT_FALSE(manager->StopLoopSound(engine, 8));
    world.Step(0.5);
    EXPECT_EQ(Voices("engine"), 1) << "another requester's stop is refused";

    EXPECT_TRUE(manager->StopLoopSound(engine, 7));
    EXPECT_EQ(Voices("engine"), 0);

    manager->PlaySfxLoop(engine, 7);  // the same source again
    EXPECT_EQ(Voices("engine"), 1);
    EXPECT_EQ(SourcesOn(manager), 1);
}

// A second request for a playing loop changes its owner without touching the sound. The first
// requester then loses the right to stop it.
TEST_F(SoundTest, TheLastLoopRequesterTakesOverTheRightToStop) {
    SoundManager* manager = MakeManager();
    auto wind = Tone("wind");
    manager->PlaySfxLoop(wind, 1);
    manager->PlaySfxLoop(wind, 2);
    EXPECT_EQ(Plays("wind"), 1) << "a playing loop is not restarted";
    // Entries are keyed by the clip's instance id and hold the source together with its latest
    // requester.
    EXPECT_EQ(manager->loopSound.at(wind->instanceId()).requester, 2);

    EXPECT_FALSE(manager->StopLoopSound(wind, 1));
    EXPECT_EQ(Voices("wind"), 1);
    EXPECT_TRUE(manager->StopLoopSound(wind, 2));
    EXPECT_EQ(Voices("wind"), 0);

    // A clip without a loop entry gives false, even though the requester number matches an earlier
    // one.
    EXPECT_FALSE(manager->StopLoopSound(Tone("never played"), 2));
}

TEST_F(SoundTest, StopSfxSoundStopsTheEffectButNotItsLoop) {
    SoundManager* manager = MakeManager();
    auto zip = Tone("zip", 1.0f);
    manager->PlaySfxRewind(zip);
    manager->PlaySfxLoop(zip, 3);
    // The effect and the loop of one clip are held in separate maps, playingSound and loopSound,
    // so both can sound together.
    EXPECT_EQ(Voices("zip"), 2);
    manager->StopSfxSound(zip);
    EXPECT_EQ(Voices("zip"), 1) << "the loop has its own source";
    manager->StopSfxSound(Tone("unknown"));  // nothing to stop
}

// ---- sources ----

TEST_F(SoundTest, EachClipGetsOneSourcePerUseRoutedToItsGroup) {
    SoundManager* manager = MakeManager();
    auto a = Tone("a");
    auto b = Tone("b");
    auto voice = Tone("voice");
    // Going round three times shows that sources are reused: 18 requests must end with four
    // sources. The loop is asked for by 0, 1 and 2 in turn, which must not add entries either.
    for (int i = 0; i < 3; ++i) {
        manager->PlaySfxRewind(a);
        manager->PlaySfxNoRewind(a);
        manager->PlaySfxOverride(a);
        manager->PlaySfxRewind(b);
        manager->PlaySfxLoop(a, i);
        manager->PlayOtherRewind(voice);
    }
    // a's effect, b's effect, a's loop and the voice; the music player is on the child.
    EXPECT_EQ(SourcesOn(manager), 4);
    EXPECT_EQ(manager->playingSound.size(), 2u);
    EXPECT_EQ(manager->loopSound.size(), 1u);
    EXPECT_EQ(manager->voiceSound.size(), 1u);
    // Three plays give two stops, as the first play has nothing to cut short.
    EXPECT_EQ(Stops("voice"), 2) << "each voice play restarts the one source";

    // The settings a source must have for its use. A null clip means that the clip is not checked.
    struct Expect {
        const char* what;
        AudioSource* source;
        std::shared_ptr<AudioClip> clip;
        std::shared_ptr<AudioMixerGroup> group;
        bool loop, playOnAwake;
    };
    // Built after the source count above, because its last row calls AddAudioSource and so puts a
    // fifth source on the object.
    const Expect expected[] = {
        {"effect", manager->playingSound.at(a->instanceId()).get(), a, sfxGroup, false, false},
        {"loop", manager->loopSound.at(a->instanceId()).source.get(), a, sfxGroup, true, true},
        {"voice", manager->voiceSound.at(voice->instanceId()).get(), voice, voiceGroup, false,
         false},
        {"music clip", manager->AddAudioSource(Tone("song"), false), nullptr, musicGroup, false,
         false},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.what);
        ASSERT_NE(e.source, nullptr);
        EXPECT_EQ(e.source->gameObject(), manager->gameObject());
        // The "music clip" row leaves its clip null, so that row is checked for routing and flags
        // alone.
        if (e.clip) {
            EXPECT_EQ(e.source->clip, e.clip);
        }
        EXPECT_EQ(e.source->outputAudioMixerGroup, e.group);
        EXPECT_EQ(e.source->loop, e.loop);
        EXPECT_EQ(e.source->playOnAwake, e.playOnAwake);
    }
}

// Both kinds of refused call go through the same list of methods: a manager that is not
// initialised given a good clip, and a ready manager given a null clip.
TEST_F(SoundTest, NullClipsAndCallsBeforeInitialisationAreIgnored) {
    SoundManager* asleep = MakeManager(/*active=*/false);  // its Initiate has not run
    auto clip = Tone("early");
    SoundManager* ready = MakeManager();
    const std::shared_ptr<AudioClip> none;

    struct Call {
        SoundManager* manager;
        std::shared_ptr<AudioClip> clip;
    };
    for (const Call& call : {Call{asleep, clip}, Call{ready, none}}) {
        SoundManager* m = call.manager;
        m->PlaySfxRewind(call.clip);
        m->PlaySfxNoRewind(call.clip);
        m->PlaySfxOverride(call.clip);
        m->PlaySfxLoop(call.clip, 1);
        m->PlayOtherRewind(call.clip);
        m->StopSfxSound(call.clip);
        EXPECT_FALSE(m->StopLoopSound(call.clip, 1));
        EXPECT_EQ(m->AddAudioSource(call.clip, true), nullptr);
        EXPECT_FALSE(m->AddLoopSoundRequest(call.clip, 1, true).source);
        // The music player sits on the child object, so zero here means that none of the calls
        // added a source.
        EXPECT_EQ(SourcesOn(m), 0);
    }
    EXPECT_TRUE(device->events().empty());

    asleep->gameObject()->SetActive(true);  // initialises now
    asleep->PlaySfxRewind(clip);
    EXPECT_EQ(Plays("early"), 1);
}

TEST_F(SoundTest, ASourceDestroyedFromOutsideIsMadeAgain) {
    SoundManager* manager = MakeManager();
    auto clip = Tone("fragile");
    manager->PlaySfxRewind(clip);
    // Destroys the component behind the manager's back while its entry stays in playingSound. The
    // next play must notice the dead entry and replace it.
    DestroyImmediate(manager->playingSound.at(clip->instanceId()).get());
    manager->PlaySfxRewind(clip);
    EXPECT_EQ(SourcesOn(manager), 1);
    // One voice, not two: the sound of the destroyed source has gone with it.
    EXPECT_EQ(Voices("fragile"), 1);
}

TEST_F(SoundTest, InitiatingAgainKeepsTheSourcesItMade) {
    SoundManager* manager = MakeManager();
    auto clip = Tone("kept");
    manager->PlaySfxRewind(clip);
    // A later Get after the registration was forgotten (quit) initiates the same instance again.
    static_cast<Component*>(manager)->OnApplicationQuit();
    ASSERT_EQ(SoundManager::Get(), manager);
    manager->PlaySfxRewind(clip);
    // A second source here would mean that initiating again had dropped the entry for this clip.
    EXPECT_EQ(SourcesOn(manager), 1);
}

// ---- music ----

TEST_F(SoundTest, HomeAndGameMusicPlayARandomSongLoopingAndLog) {
    SoundManager* manager = MakeManager();
    manager->homeMusics = {Tone("home1"), Tone("home2")};
    manager->gameMusics = {Tone("game1"), Tone("game2"), Tone("game3")};
    // Pairs a play method with the list it draws from and the text it logs. The log lines must
    // match what the manager writes, spelling included.
    struct Case {
        void (SoundManager::*play)();
        const std::vector<std::shared_ptr<AudioClip>>* list;
        const char* logLine;
    };
    for (const Case& c :
         {Case{&SoundManager::PlayHomeMusic, &manager->homeMusics, "PlaygHomeMusic"},
          Case{&SoundManager::PlayGameMusic, &manager->gameMusics, "PlaygGameMusic"}}) {
        SCOPED_TRACE(c.logLine);
        LogCapture log;
        std::set<std::string> heard;
        // Forty draws make a missed song very unlikely, about 3 * (2/3)^40 for the list of three.
        // The fixture also seeds Random with a fixed number, so the draws repeat from run to run.
        for (int i = 0; i < 40; ++i) {
            // Cleared before each play, so the true seen below was set by that play and not left
            // from the one before.
            manager->music->loop = false;
            (manager->*c.play)();
            ASSERT_TRUE(manager->music->isPlaying());
            EXPECT_TRUE(manager->music->loop);
            heard.insert(manager->music->clip->name());
            // Counts the voices of the whole device, so a previous song left running would make it
            // two.
            EXPECT_EQ(device->activeVoices(), 1) << "the song before was stopped";
        }
        EXPECT_EQ(heard.size(), c.list->size()) << "every song gets its turn";
        EXPECT_EQ(log.Count(LogLevel::Info, c.logLine), 40);
    }
}

TEST_F(SoundTest, AnEmptyListLeavesTheMusicAlone) {
    SoundManager* manager = MakeManager();
    manager->homeMusics = {Tone("home")};
    manager->PlayHomeMusic();
    // Starts after the home song, so it covers just the two calls on the empty list. Neither may
    // log, stop the song or replace its clip.
    LogCapture log;
    manager->PlayGameMusic();
    manager->PlayGameMusicInList(0);
    EXPECT_EQ(manager->music->clip->name(), "home");
    EXPECT_TRUE(manager->music->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Info, "PlaygGameMusic"), 0);
}

TEST_F(SoundTest, ThePlaylistMovesToTheNextSongAfterEachEndsAndWraps) {
    SoundManager* manager = MakeManager();
    manager->gameMusics = {Tone("song0"), Tone("song1"), Tone("song2")};
    // A looping song would not end, and the list moves on after an end.
    manager->music->loop = false;
    auto playing = [&] { return manager->music->clip->name(); };

    manager->PlayGameMusicInList(5);  // past the end: the first song
    EXPECT_EQ(playing(), "song0");
    // The 0.5 s song ended 0.1 s ago and the next is due at 0.8 s, so this falls in the gap, where
    // the old clip is still assigned.
    world.Step(0.6);
    EXPECT_FALSE(manager->music->isPlaying()) << "0.3 s of quiet between songs";
    EXPECT_EQ(playing(), "song0");
    world.Step(0.45);  // each song starts 0.8 s after the one before; look 0.25 s into it
    // The looks fall at 1.05, 1.85, 2.65 and 3.45 s, and the songs start at 0.8, 1.6, 2.4 and 3.2
    // s. Stepping by exactly one period keeps every look 0.25 s into its song, and the third one
    // shows the wrap back to the start.
    for (const char* next : {"song1", "song2", "song0", "song1"}) {
        EXPECT_EQ(playing(), next);
        EXPECT_TRUE(manager->music->isPlaying());
        world.Step(0.8);
    }
    EXPECT_FALSE(manager->music->loop) << "the loop flag is left as it was";
}

TEST_F(SoundTest, ThePlaylistStartsWhereAsked) {
    SoundManager* manager = MakeManager();
    manager->gameMusics = {Tone("s0"), Tone("s1"), Tone("s2")};
    struct Case {
        int id;
        const char* first;
    };
    // With three songs, 1 and 2 are used as given. 3 is past the end and -5 is below the range,
    // and both fall back to the first song.
    for (const Case& c : {Case{1, "s1"}, Case{2, "s2"}, Case{3, "s0"}, Case{-5, "s0"}}) {
        manager->PlayGameMusicInList(c.id);
        EXPECT_EQ(manager->music->clip->name(), c.first) << "id " << c.id;
    }
    std::set<std::string> starts;
    // No time passes between the calls, so a song seen here is a starting song and not one the
    // list moved on to.
    for (int i = 0; i < 40; ++i) {
        manager->PlayGameMusicInList(-1);
        starts.insert(manager->music->clip->name());
    }
    EXPECT_EQ(starts.size(), 3u) << "-1 starts at a random song";
}

TEST_F(SoundTest, HomeMusicCancelsThePendingMoveToTheNextGameSong) {
    SoundManager* manager = MakeManager();
    manager->gameMusics = {Tone("level0"), Tone("level1")};
    manager->homeMusics = {Tone("menu", 0.4f)};
    manager->music->loop = false;
    manager->PlayGameMusicInList(0);
    // The pending move is held in autoTask, which must be empty again once home music takes over.
    EXPECT_TRUE(manager->autoTask);
    world.Step(0.3);
    manager->PlayHomeMusic();
    EXPECT_FALSE(manager->autoTask);
    // The next game song was due 0.8 s after the first began. Waiting 3 s more shows that the move
    // was cancelled and not merely delayed.
    world.Step(3.0);
    EXPECT_EQ(manager->music->clip->name(), "menu");
    EXPECT_EQ(Plays("level1"), 0);
}

// ---- buttons ----

TEST_F(SoundTest, ClickVibratesOnlyWhileVibrationIsAllowed) {
    SoundManager* manager = MakeManager();
    manager->clickSound = Tone("click", 0.05f);
    for (bool vibrate : {true, false}) {
        SCOPED_TRACE(vibrate ? "vibration on" : "vibration off");
        // Both records are emptied so that each pass counts its own click and vibration alone.
        os.vibration().Clear();
        device->ClearEvents();
        SettingData::Data->Set(SETTING::VIBRATE, vibrate);
        manager->PlayClickSound();
        EXPECT_EQ(Plays("click"), 1) << "the click plays either way";
        if (vibrate) {
            // Fatal because the first request is read just below.
            ASSERT_EQ(os.vibration().requests().size(), 1u);
            const auto& request = os.vibration().requests()[0];
            EXPECT_EQ(request.milliseconds, 20);
            EXPECT_EQ(request.amplitude, -1) << "the device's default amplitude";
            EXPECT_FALSE(request.cancel);
        } else {
            EXPECT_TRUE(os.vibration().requests().empty());
        }
    }
}

TEST_F(SoundTest, RefusedButtonRewindsTheFailSound) {
    SoundManager* manager = MakeManager();
    manager->failClickSound = Tone("buzz", 0.3f);
    manager->PlayUIButtonFail();
    // 0.1 s into a 0.3 s sound, so the second press has to cut the first one off. Two plays but
    // one voice show that it did.
    world.Step(0.1);
    manager->PlayUIButtonFail();
    EXPECT_EQ(Plays("buzz"), 2);
    EXPECT_EQ(Voices("buzz"), 1);
    // A refused press asks for no vibration, unlike PlayClickSound.
    EXPECT_TRUE(os.vibration().requests().empty());
}

TEST_F(SoundTest, EverySoundThatStartsIsTraced) {
    SoundManager* manager = MakeManager();
    manager->homeMusics = {Tone("theme")};
    std::vector<std::string> traced;
    // The sink is handed every kind of trace, so other kinds are filtered out. The clip and mode
    // are joined into one string to compare order and content together.
    Trace::SetSink([&](std::string_view kind, const nlohmann::json& fields) {
        if (kind == "sound") {
            traced.push_back(fields.at("clip").get<std::string>() + " " +
                             fields.at("mode").get<std::string>());
        }
    });
    auto beep = Tone("beep");
    manager->PlaySfxRewind(beep);
    manager->PlaySfxNoRewind(beep);  // still playing: ignored, not traced
    manager->PlaySfxOverride(beep);
    // Accepted although the clip is already sounding as an effect, because the loop has a source
    // of its own.
    manager->PlaySfxLoop(beep, 0);
    manager->PlayOtherRewind(Tone("hello"));
    manager->PlayHomeMusic();
    // The sink is static and its lambda refers to the local vector, so it must be removed before
    // the test returns.
    Trace::SetSink({});
    // Six requests give five entries in the order of the calls. The ignored repeat of "beep"
    // leaves no trace.
    EXPECT_EQ(traced, (std::vector<std::string>{"beep REWIND", "beep OVERRIDE", "beep LOOP",
                                                "hello VOICE", "theme MUSIC"}));
}

}  // namespace
}  // namespace tug
