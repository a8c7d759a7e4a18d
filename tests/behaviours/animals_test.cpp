// CowEatGrass and GiraffeEatGrass: food brought to an animal.
#include <gtest/gtest.h>

#include "audio/play_sound.h"
#include "engine/audio/synth.h"
#include "engine/particles/particle_system.h"
#include "mechanics/behaviours/cow_eat_grass.h"
#include "mechanics/behaviours/giraffe_eat_grass.h"
#include "tests/behaviours/behaviour_fixture.h"

namespace tug::testing {
namespace {

// Puts a cow's mouth at the origin as a 1 x 1 trigger zone, with the grass it will eat standing
// elsewhere. The listener counts how often OnTrigger is raised, which is how the tests tell eating
// once from eating again.
class CowTest : public BehaviourTest {
  protected:
    CowTest() {
        grass = GameObject::Create("Grass");
        grass->transform()->setPosition({2.0f, 2.0f, 0.0f});
        GameObject* mouth = MakeBox("Cow", {0.0f, 0.0f}, {1.0f, 1.0f}, true);
        cow = mouth->AddComponent<CowEatGrass>();
        cow->Grass = grass->transform();
        cow->OnTrigger.AddListener([this] { ++triggers; });
        // Switched on first, so that the tests can see eating switch it off.
        guideLine->setEnabled(true);
    }
    GameObject* grass = nullptr;
    CowEatGrass* cow = nullptr;
    int triggers = 0;
};

TEST_F(CowTest, EatsOnceWhenAFoodDetectorArrives) {
    MakeBall("Food", {0.0f, 0.0f}, "Detector");
    // The clock stands at 0.4 s after this step, 0.6 s after the next, then 1.6 s and 2.6 s. That
    // samples the wait, the start of the shrinking, its middle and the state after its end.
    world.Step(0.4);
    EXPECT_TRUE(cow->isActive);
    EXPECT_EQ(triggers, 0) << "OnTrigger waits for the 0.5 s delay";
    EXPECT_FLOAT_EQ(grass->transform()->localScale().x, 1.0f);

    world.Step(0.2);
    EXPECT_EQ(triggers, 1) << "raised when the shrinking starts";
    world.Step(1.0);
    const float half = grass->transform()->localScale().x;
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 1.0f);
    EXPECT_TRUE(grass->activeSelf());
    EXPECT_TRUE(guideLine->enabled());

    world.Step(1.0);
    EXPECT_FALSE(grass->activeSelf());
    EXPECT_FALSE(guideLine->enabled());

    MakeBall("MoreFood", {0.2f, 0.0f}, "Detector");
    // Longer than the whole first meal of about 2.6 s, so a second one would have raised the event
    // by now.
    world.Step(3.0);
    EXPECT_EQ(triggers, 1) << "it eats once";
}

TEST_F(CowTest, OnlyDetectorsCount) {
    // Sits in the same place as the food in the test above; only the tag differs.
    MakeBall("Stone", {0.0f, 0.0f}, "Draggable");
    world.Step(3.0);
    EXPECT_FALSE(cow->isActive);
    EXPECT_EQ(triggers, 0);
    EXPECT_TRUE(grass->activeSelf());
}

// Sets up a giraffe's mouth as a trigger zone at the origin, with a short synthesised clip and a
// particle system attached, so that the start and stop of eating can be both counted and seen.
class GiraffeTest : public BehaviourTest {
  protected:
    GiraffeTest() {
        GameObject* mouth = MakeBox("Giraffe", {0.0f, 0.0f}, {1.0f, 1.0f}, true);
        giraffe = mouth->AddComponent<GiraffeEatGrass>();
        auto* sound = mouth->AddComponent<PlaySound>();
        sound->Sound = Synth::MakeClip(
            "munch", Synth::Tone(Synth::Waveform::Sine, 440.0f, 0.05f, 8000, 0.5f), 8000);
        giraffe->playSound = sound;
        crumbs = GameObject::Create("Crumbs")->AddComponent<ParticleSystem>();
        // Stopped beforehand, so that emission seen later must have been started by the giraffe.
        crumbs->Stop();
        giraffe->effect = crumbs;
    }
    /// A ball that sits in the zone until moved away.
    GameObject* Leaf(const char* name, float x) { return MakeBall(name, {x, 0.0f}); }
    // Four units up is well outside the zone. The exit is noticed only when physics runs, so
    // callers step a few frames afterwards.
    static void TakeAway(GameObject* leaf) { leaf->transform()->setPosition({0.0f, 4.0f, 0.0f}); }

    GiraffeEatGrass* giraffe = nullptr;
    ParticleSystem* crumbs = nullptr;
};

TEST_F(GiraffeTest, TwoSecondsOfContactWinTheLevelOnce) {
    Leaf("Leaf", 0.0f);
    world.StepFrames(2);
    EXPECT_EQ(SoundsPlayed("munch"), 1);
    EXPECT_TRUE(crumbs->isEmitting());
    // With the two frames above this stays just under the 2 s countdown; the next 0.3 s pass it.
    world.Step(1.8);
    EXPECT_FALSE(giraffe->isWin);

    world.Step(0.3);
    EXPECT_TRUE(giraffe->isWin);
    EXPECT_TRUE(CompletePictureShown()) << "the completion picture comes at once";
    EXPECT_FALSE(CompletionScreenShown());
    world.Step(2.6);
    EXPECT_TRUE(CompletionScreenShown()) << "at full white, 2.5 s later";
    // The leaf still touches, and 3 s would be enough for another 2 s countdown, so a second win
    // would be counted here.
    world.Step(3.0);
    EXPECT_EQ(LevelsWon(), 1);
}

TEST_F(GiraffeTest, TheFirstLeaveStopsTheCountdownAndANewEntryRestartsIt) {
    GameObject* first = Leaf("First", -0.2f);
    world.StepFrames(2);
    GameObject* second = Leaf("Second", 0.2f);
    world.Step(1.0);
    TakeAway(first);
    world.StepFrames(3);
    EXPECT_FALSE(giraffe->time.has_value()) << "the other leaf still touches, yet it stops";
    EXPECT_FALSE(crumbs->isEmitting());
    // Longer than a full countdown, with the second leaf still in the zone: the remaining contact
    // alone must not win.
    world.Step(3.0);
    EXPECT_FALSE(giraffe->isWin);

    // The zone is emptied first, so the return of the first leaf is a fresh entry.
    TakeAway(second);
    world.StepFrames(3);
    first->transform()->setPosition({0.0f, 0.0f, 0.0f});
    world.StepFrames(3);
    ASSERT_TRUE(giraffe->time.has_value());
    // A few frames of the new countdown have already run, hence slightly less than 2 is accepted.
    // A resumed countdown would be near 1.
    EXPECT_GT(*giraffe->time, 1.9f) << "a new entry starts again at 2 s";
    world.Step(2.1);
    EXPECT_TRUE(giraffe->isWin);
}

}  // namespace
}  // namespace tug::testing
