// PlaySound and PlaySoundWhenCollide: what they hand to the SoundManager, on enable, on
// disable and on collisions with the tag rule.
#include <gtest/gtest.h>

#include <string>

#include "audio/play_sound.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"
#include "tests/sound/sound_fixture.h"

namespace tug {
namespace {

// Drives PlaySound and PlaySoundWhenCollide and judges them by what the recording device notes:
// plays, stops and voices still sounding. A trigger passes its clip to the SoundManager, so tests
// that expect sound call MakeManager first, while one test goes without a manager to show that
// none appears. CollisionSoundTest adds physics, builds bodies that fall and steps the world until
// they have landed. The device's records are looked up by clip name, so tests either give each
// clip a name of its own or clear the events between cases.
class SoundTriggerTest : public SoundTest {
  protected:
    /// A PlaySound on a new object, configured while the object is still inactive so that its
    /// enable handler sees the fields.
    PlaySound* MakeTrigger(const std::shared_ptr<AudioClip>& clip, SoundPlayType type,
                           bool playOnAwake, bool activate = true) {
        GameObject* go = GameObject::Create("Trigger");
        go->SetActive(false);
        auto* trigger = go->AddComponent<PlaySound>();
        trigger->Sound = clip;
        trigger->PlayType = type;
        trigger->PlayOnAwake = playOnAwake;
        // Switching on comes last: with playOnAwake set, the clip plays during this call.
        if (activate) go->SetActive(true);
        return trigger;
    }
};

TEST_F(SoundTriggerTest, PlayHandsTheClipOverInItsMode) {
    SoundManager* manager = MakeManager();
    struct Case {
        SoundPlayType type;
        // Device counts after both calls. REWIND stops the first voice and starts again, so 2
        // plays, 1 stop and 1 voice; OVERRIDE lays the second over the first, so 2 voices;
        // DONT_REWIND and LOOP ignore the second call while the first still sounds.
        int plays, voices, stops;
        bool loops;
    };
    // Two calls of Play in a row.
    const Case cases[] = {
        {SoundPlayType::REWIND, 2, 1, 1, false},   {SoundPlayType::DONT_REWIND, 1, 1, 0, false},
        {SoundPlayType::OVERRIDE, 2, 2, 0, false}, {SoundPlayType::LOOP, 1, 1, 0, true},
        {SoundPlayType::NONE, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        const std::string name = SoundPlayTypeName(c.type);
        SCOPED_TRACE(name);
        // Each mode's clip bears the mode's name, so its counts start at zero without clearing the
        // device's events.
        PlaySound* trigger = MakeTrigger(Tone(name), c.type, false);
        trigger->Play();
        trigger->Play();
        EXPECT_EQ(Plays(name), c.plays);
        EXPECT_EQ(Voices(name), c.voices);
        EXPECT_EQ(Stops(name), c.stops);
        if (c.loops) {
            // The second call added no event, so the last one recorded is the loop's own start and
            // carries its voice.
            EXPECT_TRUE(device->LoopOf(device->events().back().voice));
        }
        EXPECT_TRUE(trigger->gameObject()->GetComponents<AudioSource>().empty())
            << "the sources belong to the manager";
    }
    // The voices still sounding are 1 + 1 + 2 + 1 = 5, but the sources are 4: a manager's source
    // is not the same thing as a voice.
    EXPECT_EQ(SourcesOn(manager), 4);
}

TEST_F(SoundTriggerTest, PlaysWhenEnabledOnlyWithPlayOnAwake) {
    MakeManager();
    PlaySound* eager = MakeTrigger(Tone("eager"), SoundPlayType::REWIND, true);
    MakeTrigger(Tone("quiet"), SoundPlayType::REWIND, false);
    // No frame is stepped before this: the clip has to start within the enabling itself.
    EXPECT_EQ(Plays("eager"), 1);
    EXPECT_EQ(Plays("quiet"), 0);

    eager->gameObject()->SetActive(false);
    eager->gameObject()->SetActive(true);
    EXPECT_EQ(Plays("eager"), 2) << "every enable plays";
}

TEST_F(SoundTriggerTest, ALoopStopsWhenItsObjectIsSwitchedOffAndStartsAgainWhenOn) {
    MakeManager();
    auto hum = Tone("hum");
    PlaySound* trigger = MakeTrigger(hum, SoundPlayType::LOOP, true);
    // Tone makes half a second by default, so a voice still there after 2 s proves that the clip
    // repeats.
    world.Step(2.0);
    EXPECT_EQ(Voices("hum"), 1);
    trigger->gameObject()->SetActive(false);
    EXPECT_EQ(Voices("hum"), 0);
    trigger->gameObject()->SetActive(true);
    EXPECT_EQ(Voices("hum"), 1);

    // Every PlaySound asks as requester 0: another one with the same clip stops this loop.
    PlaySound* other = MakeTrigger(hum, SoundPlayType::LOOP, false);
    other->Stop();
    EXPECT_EQ(Voices("hum"), 0);
}

TEST_F(SoundTriggerTest, ALoopTakenOverByAnotherRequesterSurvivesTheTrigger) {
    SoundManager* manager = MakeManager();
    auto drill = Tone("drill");
    PlaySound* trigger = MakeTrigger(drill, SoundPlayType::LOOP, true);
    // The same clip under another requester number passes the running loop to requester 42. The
    // trigger asks as 0, so its stop on disable no longer applies.
    manager->PlaySfxLoop(drill, 42);
    trigger->gameObject()->SetActive(false);
    // One voice means two things: the loop survived, and the takeover did not start a second one
    // beside it.
    EXPECT_EQ(Voices("drill"), 1);
    EXPECT_TRUE(manager->StopLoopSound(drill, 42));
}

TEST_F(SoundTriggerTest, SwitchingOffWithoutAManagerMakesNone) {
    // LOOP is the mode whose disable handler has something to stop, which makes it the case where
    // a manager might be created just to be told to stop.
    PlaySound* trigger = MakeTrigger(Tone("orphan"), SoundPlayType::LOOP, false);
    trigger->gameObject()->SetActive(false);
    EXPECT_EQ(FindObjectOfType<SoundManager>(true), nullptr);

    trigger->Sound = nullptr;  // nothing to play: no manager is made for it either
    trigger->PlayType = SoundPlayType::REWIND;
    trigger->gameObject()->SetActive(true);
    trigger->Play();
    EXPECT_EQ(FindObjectOfType<SoundManager>(true), nullptr);
}

class CollisionSoundTest : public SoundTriggerTest {
  protected:
    // SetUp runs after the fixture's constructors, so the audio system is already in the world
    // when physics is added.
    void SetUp() override { world.AddSystem<Physics2DSystem>(); }

    /// Static ground with the trigger, and two balls tagged "Ball" and "Rock" that fall on it.
    PlaySoundWhenCollide* Scene(const std::string& tag, SoundPlayType type) {
        GameObject* ground = GameObject::Create("ground");
        // With a height of 1 and its centre at -0.5, the ground's top is at y = 0, so a ball of
        // radius 0.25 placed at y = 1 falls 0.75 m.
        ground->transform()->setPosition({0, -0.5f});
        ground->AddComponent<BoxCollider2D>()->setSize({20, 1});
        auto* trigger = ground->AddComponent<PlaySoundWhenCollide>();
        trigger->CollideTag = tag;
        trigger->Sound = thud;
        trigger->PlayType = type;
        // The balls start at x = -2 and x = 2: both over the ground, and too far apart to touch
        // each other.
        float x = -2.0f;
        for (const char* ballTag : {"Ball", "Rock"}) {
            GameObject* ball = GameObject::Create(ballTag);
            ball->setTag(ballTag);
            ball->transform()->setPosition({x, 1.0f});
            ball->AddComponent<Rigidbody2D>();
            ball->AddComponent<CircleCollider2D>()->setRadius(0.25f);
            x += 4.0f;
        }
        return trigger;
    }

    std::shared_ptr<AudioClip> thud = Tone("thud", 0.1f);
};

TEST_F(CollisionSoundTest, PlaysOnContactWithTheTaggedCollider) {
    MakeManager();
    struct Case {
        const char* tag;
        SoundPlayType type;
        int plays;
    };
    const Case cases[] = {
        {"Ball", SoundPlayType::OVERRIDE, 1},      // only the ball
        {"All", SoundPlayType::OVERRIDE, 2},       // every collider
        {"", SoundPlayType::OVERRIDE, 0},          // never
        {"Untagged", SoundPlayType::OVERRIDE, 0},  // the balls have tags of their own
        {"All", SoundPlayType::REWIND, 2},
        {"All", SoundPlayType::LOOP, 0},  // loops are not played on contact
        {"All", SoundPlayType::NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tag '") + c.tag + "' " + SoundPlayTypeName(c.type));
        // All cases share the clip "thud", so without this the plays of earlier cases would be
        // counted again.
        device->ClearEvents();
        Scene(c.tag, c.type);
        world.Step(2.0);
        EXPECT_EQ(Plays("thud"), c.plays);
        // Both balls and the ground must go before the next case builds its own. The loop repeats
        // until Find comes back empty, which needs DestroyImmediate: an object whose removal was
        // put off could be found again without end.
        for (const char* name : {"ground", "Ball", "Rock"}) {
            while (GameObject* go = GameObject::Find(name)) DestroyImmediate(go);
        }
    }
}

TEST_F(CollisionSoundTest, OnlyAHitAtTheImpactSpeedPlaysNotARestingContact) {
    MakeManager();
    struct Case {
        float gap;       // metres between the crate's bottom and the ground when it starts
        float minSpeed;  // MinImpactSpeed
        int plays;
    };
    // A body falling h metres lands at the square root of 2 * 9.81 * h: 0.99 m/s for the 0.05 gap
    // and 3.13 m/s for 0.5. That is why the same 0.5 drop plays at the default threshold but not
    // at 4.
    const Case cases[] = {
        {0.0f, PlaySoundWhenCollide::kDefaultMinImpactSpeed, 0},   // laid on the ground
        {0.05f, PlaySoundWhenCollide::kDefaultMinImpactSpeed, 0},  // a 5 cm settle: under 1 m/s
        {0.5f, PlaySoundWhenCollide::kDefaultMinImpactSpeed, 1},   // dropped: about 3 m/s
        {0.5f, 4.0f, 0},                                           // slower than asked for
        {0.05f, 0.0f, 1},  // with no threshold the settle counts too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " min " << c.minSpeed);
        device->ClearEvents();
        GameObject* ground = GameObject::Create("ground");
        ground->transform()->setPosition({0, -0.5f});
        ground->AddComponent<BoxCollider2D>()->setSize({20, 1});
        GameObject* crate = GameObject::Create("crate");
        // Half of the crate's height is 0.25 and the ground's top is at 0, so the crate's bottom
        // starts exactly `gap` above it.
        crate->transform()->setPosition({0, 0.25f + c.gap});
        crate->AddComponent<Rigidbody2D>();
        crate->AddComponent<BoxCollider2D>()->setSize({0.5f, 0.5f});
        // Here the trigger sits on the falling body, whereas Scene puts it on the static ground;
        // between them the tests cover both sides of a contact.
        auto* trigger = crate->AddComponent<PlaySoundWhenCollide>();
        trigger->CollideTag = PlaySoundWhenCollide::kAnyTag;
        trigger->Sound = thud;
        trigger->PlayType = SoundPlayType::OVERRIDE;
        trigger->MinImpactSpeed = c.minSpeed;
        world.Step(2.0);
        EXPECT_EQ(Plays("thud"), c.plays);
        DestroyImmediate(ground);
        DestroyImmediate(crate);
    }
}

TEST_F(CollisionSoundTest, PlayCanBeCalledDirectly) {
    MakeManager();
    // No ball has the tag "Nothing" and the world is never stepped, so the one play comes from the
    // direct calls; the second is ignored because the first is still sounding.
    PlaySoundWhenCollide* trigger = Scene("Nothing", SoundPlayType::DONT_REWIND);
    trigger->Play();
    trigger->Play();
    EXPECT_EQ(Plays("thud"), 1);
}

}  // namespace
}  // namespace tug
