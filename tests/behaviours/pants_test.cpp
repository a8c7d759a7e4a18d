// Pants: the zip pulled and held until it closes, with the shipped "buckle" animation.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/synth.h"
#include "engine/physics/collider2d.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/setting.h"
#include "game/setting_data.h"
#include "mechanics/behaviours/pants.h"
#include "tests/behaviours/behaviour_fixture.h"

namespace tug::testing {
namespace {

// Plays the zip through real pointer presses and the shipped skeleton, and follows the animation
// entry on track 0. A press starts the closing animation; holding it to the end wins the level,
// while an early release swaps in an entry that runs backwards. The tests keep the forward entry's
// handle to tell these two paths apart.
class PantsTest : public BehaviourTest {
  protected:
    PantsTest() {
        // The content root must be set before the skeleton is loaded by its relative path.
        world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "content");
        GameObject* zip = GameObject::Create("Zip");
        collider = zip->AddComponent<BoxCollider2D>();
        collider->setSize({1.0f, 1.0f});
        skeleton = zip->AddComponent<SkeletonAnimation>();
        std::string error;
        skeleton->setSkeletonData(SkeletonData::Load("skeletons/pants", error));
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(skeleton->valid()) << error;
        pants = zip->AddComponent<Pants>();
        pants->ZipSound = Synth::MakeClip("zip", Synth::Noise(0.6f, 8000, 0.5f), 8000);
        // OnDone fires when a pull begins, not when the zip closes, so it counts accepted presses.
        pants->OnDone.AddListener([this] { ++presses; });
        world.StepFrames(1);
    }
    TrackEntryHandle Current() const { return skeleton->state().GetCurrent(0); }

    BoxCollider2D* collider = nullptr;
    SkeletonAnimation* skeleton = nullptr;
    Pants* pants = nullptr;
    int presses = 0;
};

TEST_F(PantsTest, HeldToTheEndTheZipClosesAndWinsTheLevel) {
    Press({0.0f, 0.0f});
    EXPECT_FALSE(pants->canHold);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(SoundsPlayed("zip"), 1);
    ASSERT_TRUE(Current());
    EXPECT_EQ(Current()->animationName(), "buckle");
    EXPECT_FLOAT_EQ(Current()->timeScale(), 1.0f);

    world.Step(0.9);
    // The freeze is on the whole skeleton; the track entry keeps its own time scale of 1, which is
    // checked again after the release.
    EXPECT_FLOAT_EQ(skeleton->timeScale, 0.0f) << "frozen closed";
    EXPECT_FALSE(collider->enabled());
    ASSERT_EQ(os.vibration().requests().size(), 1u);
    EXPECT_EQ(os.vibration().requests()[0].milliseconds, 20);
    EXPECT_TRUE(CompletePictureShown());

    Release();
    world.Step(0.5);
    EXPECT_FALSE(pants->canHold) << "a completed pull stays closed after the release";
    EXPECT_FLOAT_EQ(Current()->timeScale(), 1.0f) << "the release does not run it back";
    world.Step(2.5);
    EXPECT_TRUE(CompletionScreenShown());
    EXPECT_EQ(LevelsWon(), 1);
}

TEST_F(PantsTest, ReleasedEarlyItRunsBackAndIgnoresAPressWithinTheRehold) {
    Press({0.0f, 0.0f});
    world.Step(0.3);
    TrackEntryHandle forward = Current();
    Release();
    EXPECT_GE(SoundsStopped("zip"), 1);
    ASSERT_TRUE(Current());
    EXPECT_NE(Current(), forward);
    EXPECT_FLOAT_EQ(Current()->timeScale(), -1.0f);
    EXPECT_TRUE(forward->isEnded());

    world.Step(0.1);
    // Only 0.1 s has passed since the release, so this press is ignored; after a further 0.2 s
    // canHold is true again.
    Press({0.0f, 0.0f});
    EXPECT_EQ(presses, 1) << "pressed within 0.2 s of the release";
    Release();
    world.Step(0.2);
    EXPECT_TRUE(pants->canHold);
    world.Step(1.0);
    // The interrupted forward entry must never count as complete, or running back would win the
    // level.
    EXPECT_FALSE(forward->isComplete());
    EXPECT_EQ(LevelsWon(), 0);
    EXPECT_FALSE(CompletePictureShown());

    Press({0.0f, 0.0f});
    EXPECT_EQ(presses, 2);
    world.Step(0.9);
    EXPECT_TRUE(CompletePictureShown());
}

TEST_F(PantsTest, NoVibrationWhenItIsSwitchedOff) {
    SettingData::Set(SETTING::VIBRATE, false);
    Press({0.0f, 0.0f});
    world.Step(0.9);
    EXPECT_TRUE(CompletePictureShown());
    EXPECT_TRUE(os.vibration().requests().empty());
}

}  // namespace
}  // namespace tug::testing
