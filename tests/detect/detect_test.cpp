// The goal detectors on the headless gameplay screen: which arrivals count, the continue button,
// the level-won sequence with its order and its 2.5 s to full white, Counting with its delay on
// unscaled time, and particles that end a level once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/trace.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider2d.h"
#include "engine/time/time.h"
#include "game/play.h"
#include "game/setting_data.h"
#include "game/user_data.h"
#include "mechanics/detect/draggable_condition_detector.h"
#include "mechanics/detect/particle_condition_detector.h"
#include "mechanics/drag/line_drawer.h"
#include "tests/level_loop/level_loop_fixture.h"

namespace tug::testing {
namespace {

// Brings the gameplay screen to a level in play, then collects in steps the order in which things
// happen: the listeners from AddDetector add "trigger", "done" and "translate", and the trace sink
// adds "won". Tests compare that list, so an event that comes twice or out of order shows up.
class DetectorTest : public LevelLoopTest {
  protected:
    void SetUp() override {
        BuildGameplay(MakeCatalogue(3, 0));
        ShowGameplay();
        world.StepFrames(1);
        Tap({0.0f, -2.0f});
        world.Step(1.0);
        buttonContinue->SetActive(false);  // as the scene keeps it until a detector shows it
        field = LevelChild(1);
        ASSERT_TRUE(field != nullptr && field->activeSelf()) << "the level is being played";
        // The sink captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        Trace::SetSink([this](std::string_view kind, const nlohmann::json& fields) {
            if (kind != "level_won") return;
            steps.push_back("won");
            wonAt.push_back(Time::time());
            wonFields = fields;
            // Sampled while the event is being raised: after the step both the end state and the
            // completion screen are showing, and their order could no longer be told.
            endStateAtWon = Play::Get()->End->activeSelf();
            completionScreenAtWon = headerComplete->activeSelf();
        });
        // Drops requests made on the way into the level, so that Vibrations() counts from zero.
        os.vibration().Clear();
    }
    void TearDown() override {
        Trace::SetSink({});
        // The time scale is global, and a test that stops time would otherwise leave it stopped
        // for the next one.
        Time::setTimeScale(1.0f);
    }

    DraggableConditionDetector* AddDetector(int count) {
        // A child of the level, so the detector goes when the level is thrown away.
        GameObject* goal = GameObject::Create("GoalArea", field->transform());
        goal->setTag("Detector");
        goal->AddComponent<BoxCollider2D>()->setIsTrigger(true);
        auto* detector = goal->AddComponent<DraggableConditionDetector>();
        detector->Count = count;
        detector->OnTrigger.AddListener([this] { steps.push_back("trigger"); });
        detector->OnDone.AddListener([this] {
            steps.push_back("done");
            // Checked inside the listener, so each win through this detector also proves that
            // blocking comes before OnDone.
            EXPECT_TRUE(ui->MaskBlock->blocksRaycasts) << "touches are blocked first";
            EXPECT_TRUE(imageComplete->activeSelf());
        });
        detector->OnTranslateDone.AddListener([this] {
            steps.push_back("translate");
            translateAt = Time::time();
            EXPECT_FLOAT_EQ(WhiteAlpha(), 1.0f) << "at full white";
        });
        return detector;
    }
    /// A collider far from everything else (the tests deliver its entries themselves).
    Collider2D* AddBody(const std::string& name, const std::string& tag) {
        GameObject* body = GameObject::Create(name, field->transform());
        if (!tag.empty()) body->setTag(tag);
        // Bodies stand at x = 20, 23, 26 and so on, away from the goal, so physics does not add
        // entries of its own to those the tests send.
        body->transform()->setPosition({static_cast<float>(bodies++) * 3.0f + 20.0f, 0.0f, 0.0f});
        return body->AddComponent<CircleCollider2D>();
    }
    int Vibrations() const {
        int n = 0;
        // Checks the form of each request while counting, so a vibration of another length or a
        // cancel fails the test even when the number is right.
        for (const auto& r : os.vibration().requests()) {
            EXPECT_EQ(r.milliseconds, 20);
            EXPECT_EQ(r.amplitude, -1);
            EXPECT_FALSE(r.cancel);
            ++n;
        }
        return n;
    }
    int Won() const { return static_cast<int>(wonAt.size()); }
    float Music() const {
        float db = 0.0f;
        EXPECT_TRUE(mixer->GetFloat("music", db));
        return db;
    }

    GameObject* field = nullptr;
    int bodies = 0;
    std::vector<std::string> steps;
    // One entry per level_won event, so its size is the number of wins.
    std::vector<double> wonAt;
    nlohmann::json wonFields;
    // Stays at -1 until the white is full.
    double translateAt = -1.0;
    bool endStateAtWon = false;
    bool completionScreenAtWon = false;
};

// ---- which arrivals count ----

struct ArrivalCase {
    const char* name;
    int count;
    bool triggerSameCondition;
    bool vibrate;          // the player's VIBRATE setting
    const char* arrivals;  // a, b: tagged "Draggable"; u: untagged; d: tagged "Detector"
    // Compared with both the OnTrigger calls and the size of collider2ds, which must agree.
    int counted;           // OnTrigger raised, colliders listed
    int vibrations;
    // What remains of count after one is taken off for each counted arrival.
    int countAfter;
    bool won;
};

class Arrivals : public DetectorTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(Arrivals, CountOnlyTaggedNewArrivalsWhileCountIsAboveZero) {
    const ArrivalCase& c = GetParam();
    SettingData::Data->Set(SETTING::VIBRATE, c.vibrate);
    DraggableConditionDetector* detector = AddDetector(c.count);
    detector->TriggerSameCondition = c.triggerSameCondition;
    Collider2D* a = AddBody("a", "Draggable");
    Collider2D* b = AddBody("b", "Draggable");
    Collider2D* u = AddBody("u", "");
    Collider2D* d = AddBody("d", "Detector");
    for (const char* p = c.arrivals; *p != '\0'; ++p) {
        // Entries are sent by hand, one letter at a time; a letter other than a, b or u means the
        // collider tagged "Detector".
        detector->OnTriggerEnter2D(*p == 'a' ? a : *p == 'b' ? b : *p == 'u' ? u : d);
        world.StepFrames(1);
    }
    // Longer than the 2.5 seconds to full white, so a win that has begun is also completed.
    world.Step(3.0);

    EXPECT_EQ(std::count(steps.begin(), steps.end(), "trigger"), c.counted);
    EXPECT_EQ(static_cast<int>(detector->collider2ds.size()), c.counted);
    EXPECT_EQ(Vibrations(), c.vibrations);
    EXPECT_EQ(detector->Count, c.countAfter);
    EXPECT_EQ(Won(), c.won ? 1 : 0);
    EXPECT_EQ(headerComplete->activeSelf(), c.won);
}

// With count 3, "aaa" counts once if repeats are refused, because a is already listed, and leaves
// 2. If repeats are allowed it goes 3, 2, 1, 0 and wins. With count 1, "aab" wins on the first a,
// and the rest meet a Count of 0 and are ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, Arrivals,
    ::testing::Values(
        ArrivalCase{"CountZeroIgnoresEverything", 0, false, true, "aab", 0, 0, 0, false},
        ArrivalCase{"ReentryCountsOnce", 3, false, true, "aaa", 1, 1, 2, false},
        ArrivalCase{"ReentryCountsEachTimeWhenAllowed", 3, true, true, "aaa", 3, 3, 0, true},
        ArrivalCase{"OtherTagsNeverCount", 1, true, true, "uudd", 0, 0, 1, false},
        ArrivalCase{"TwoObjectsForTwo", 2, false, true, "uab", 2, 2, 0, true},
        ArrivalCase{"NothingAfterTheWin", 1, true, true, "aab", 1, 1, 0, true},
        ArrivalCase{"SilentWhileVibrateIsOff", 1, false, false, "a", 1, 0, 0, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DetectorTest, ListedCollidersKeepArrivalOrderWithRepeats) {
    // Three arrivals leave a Count of 1, so no win interferes with the list.
    DraggableConditionDetector* detector = AddDetector(4);
    detector->TriggerSameCondition = true;
    Collider2D* a = AddBody("a", "Draggable");
    Collider2D* b = AddBody("b", "Draggable");
    for (Collider2D* c : {a, b, a}) detector->OnTriggerEnter2D(c);
    ASSERT_EQ(detector->collider2ds.size(), 3u);
    EXPECT_EQ(detector->collider2ds[0].get(), a);
    EXPECT_EQ(detector->collider2ds[1].get(), b);
    EXPECT_EQ(detector->collider2ds[2].get(), a);
}

TEST_F(DetectorTest, TheContinueButtonComesAtTheContinueCountAndGoesWithTheCompletionScreen) {
    DraggableConditionDetector* detector = AddDetector(3);
    // The button appears when Count has come down to this value: the first arrival leaves 2 and
    // shows nothing, the second leaves 1 and shows it, the third leaves 0 and wins.
    detector->ContinueCount = 1;
    detector->OnTriggerEnter2D(AddBody("a", "Draggable"));
    EXPECT_FALSE(buttonContinue->activeSelf());
    detector->OnTriggerEnter2D(AddBody("b", "Draggable"));
    EXPECT_TRUE(buttonContinue->activeSelf()) << "shown after the second arrival";
    EXPECT_EQ(Won(), 0);
    detector->OnTriggerEnter2D(AddBody("c", "Draggable"));
    world.Step(3.0);
    EXPECT_EQ(Won(), 1) << "won on the third";
    EXPECT_FALSE(buttonContinue->activeSelf());
}

// ---- the level-won sequence ----

TEST_F(DetectorTest, AWinBlocksAtOnceAndClosesTheLevelAtFullWhite25SecondsLater) {
    DraggableConditionDetector* detector = AddDetector(1);
    // Switched on beforehand so that finding it off at the end proves the win did it.
    LineDrawer::Get()->EnableLine(true);
    const int highestBefore = UserData::Data.HighestLevel;
    const double at = Time::time();
    detector->OnTriggerEnter2D(AddBody("ball", "Draggable"));

    // No frame has been stepped yet, so both events must be raised within the OnTriggerEnter2D
    // call itself.
    EXPECT_EQ(steps, (std::vector<std::string>{"trigger", "done"}));
    EXPECT_TRUE(ui->MaskBlock->blocksRaycasts);
    EXPECT_TRUE(imageComplete->activeSelf());
    EXPECT_EQ(Vibrations(), 1);

    // The steps of 2.4 and 0.2 seconds stand on either side of the 2.5 second mark.
    world.Step(2.4);
    EXPECT_EQ(steps.size(), 2u) << "nothing closes before full white";
    EXPECT_TRUE(field->activeSelf());
    EXPECT_GT(Music(), -80.0f);

    world.Step(0.2);
    EXPECT_EQ(steps, (std::vector<std::string>{"trigger", "done", "translate", "won"}));
    // The tolerance is one and a half frames at 60 per second, 0.025 s, because the end of the
    // fade falls on a frame and not on the exact time.
    EXPECT_NEAR(translateAt - at, 2.5, 1.5 / 60.0);
    EXPECT_EQ(wonFields, (nlohmann::json{{"level", 1}, {"bonus", false}}));
    EXPECT_TRUE(endStateAtWon) << "the level's end state comes before the completion is recorded";
    EXPECT_FALSE(completionScreenAtWon) << "the completion screen comes after it";
    // The completion screen over the level's end state, music silent, progress saved.
    EXPECT_FALSE(field->activeSelf());
    EXPECT_TRUE(Play::Get()->End->activeSelf());
    EXPECT_FALSE(Play::Get()->Open->activeSelf());
    EXPECT_TRUE(headerComplete->activeSelf());
    EXPECT_TRUE(buttonComplete->activeSelf());
    EXPECT_FALSE(header->activeSelf());
    EXPECT_FALSE(headerIngame->activeSelf());
    EXPECT_FALSE(ui->MaskBlock->blocksRaycasts) << "the completion screen takes touches";
    EXPECT_FALSE(imageComplete->activeSelf());
    EXPECT_EQ(ui->Title(), "");
    EXPECT_FLOAT_EQ(Music(), -80.0f);
    EXPECT_FALSE(LineDrawer::Get()->lineRenderer->enabled());
    EXPECT_EQ(UserData::Data.HighestLevel, highestBefore + 1);
    // Level 1 was won, so the selection has already moved on to the next.
    EXPECT_EQ(GameManager::LevelSelected, 2);
    EXPECT_EQ(GameManager::Status, GameStatus::New);

    world.Step(0.7);
    EXPECT_FALSE(WhiteActive()) << "the white has faded by itself";
    EXPECT_EQ(Won(), 1);
}

TEST_F(DetectorTest, CountingTwiceInOneFrameSchedulesOneWinAfterTheDelayOnUnscaledTime) {
    DraggableConditionDetector* detector = AddDetector(2);
    detector->Delay = 0.5f;
    LineDrawer::Get()->EnableLine(true);
    // With scaled time standing still, the delay can run out only on unscaled time.
    Time::setTimeScale(0.0f);
    // The two calls take Count from 2 to 1 to 0, and only the one that reaches 0 may schedule the
    // win.
    detector->Counting();
    detector->Counting();
    // The line goes off at once, without waiting for the delay.
    EXPECT_FALSE(LineDrawer::Get()->lineRenderer->enabled());
    EXPECT_EQ(Vibrations(), 2);
    EXPECT_EQ(detector->Count, 0);
    // 0.45 s is just short of the 0.5 s delay, and the further 0.1 s goes past it.
    world.Step(0.45);
    EXPECT_TRUE(steps.empty());
    world.Step(0.1);
    EXPECT_EQ(steps, (std::vector<std::string>{"done"})) << "the delay runs while time stands";
    EXPECT_TRUE(ui->MaskBlock->blocksRaycasts);

    Time::setTimeScale(1.0f);
    detector->Counting();  // below 0: a vibration and nothing else
    EXPECT_EQ(detector->Count, -1);
    world.Step(3.0);
    EXPECT_EQ(Won(), 1);
    // No arrival was counted, no OnTrigger, and the collider list is untouched.
    EXPECT_EQ(steps, (std::vector<std::string>{"done", "translate", "won"}));
    EXPECT_TRUE(detector->collider2ds.empty());
    EXPECT_TRUE(headerComplete->activeSelf());
    EXPECT_FLOAT_EQ(Music(), -80.0f);
}

TEST_F(DetectorTest, CountingIgnoresTheContinueCount) {
    DraggableConditionDetector* detector = AddDetector(3);
    detector->ContinueCount = 2;
    // Takes Count from 3 to 2, equal to ContinueCount: the point at which a counted arrival would
    // show the button.
    detector->Counting();
    EXPECT_FALSE(buttonContinue->activeSelf());
}

TEST_F(DetectorTest, ALevelThrownAwayBeforeFullWhiteIsNotCompleted) {
    DraggableConditionDetector* detector = AddDetector(1);
    detector->OnTriggerEnter2D(AddBody("ball", "Draggable"));
    // Resets while the win is on its way to full white; the 3 seconds after it would have been
    // enough to complete it.
    game->ResetLevel(false);
    world.Step(3.0);
    EXPECT_EQ(Won(), 0);
    EXPECT_FALSE(headerComplete->activeSelf());
    EXPECT_TRUE(header->activeSelf());
}

// ---- particles ----

TEST_F(DetectorTest, ParticlesReachingTheGoalOverSeveralFramesEndTheLevelOnce) {
    GameObject* goal = GameObject::Create("Goal", field->transform());
    goal->transform()->setPosition({0.0f, 3.0f, 0.0f});
    auto* box = goal->AddComponent<BoxCollider2D>();
    // The box is 1 high around y = 3, so its lower edge is at 2.5. A particle rising from y = 0 at
    // 5 units a second gets there in 0.5 s, within the first one-second step and well within its 2
    // second lifetime.
    box->setSize({2.0f, 1.0f});
    box->setIsTrigger(true);

    GameObject* spout = GameObject::Create("Spout", field->transform());
    auto* ps = spout->AddComponent<ParticleSystem>();
    ps->main.startLifetime = 2.0f;
    ps->main.startSpeed = 5.0f;  // straight up into the goal, one particle every other frame
    ps->shape.enabled = false;
    ps->emission.rateOverTime = 30.0f;
    ps->trigger.enabled = true;
    ps->trigger.colliders = {box};
    int frames = 0;
    ps->OnParticleTrigger.AddListener([&frames] { ++frames; });
    auto* detector = spout->AddComponent<ParticleConditionDetector>();
    // The test does not assign particle: the detector finds the system on its own object.
    ASSERT_EQ(detector->particle.get(), ps);
    int wonEvents = 0;
    detector->OnWon.AddListener([&] {
        ++wonEvents;
        EXPECT_FLOAT_EQ(WhiteAlpha(), 1.0f);
        EXPECT_EQ(Won(), 0) << "OnWon comes before the completion is recorded";
    });
    const float musicBefore = Music();

    world.Step(1.0);
    // More particles reach the box in the rest of this second, so a count of 1 shows that the
    // detector switched the trigger off after the first event.
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(ps->trigger.enabled) << "disarmed after the first frame";
    EXPECT_EQ(Vibrations(), 1);
    EXPECT_TRUE(ui->MaskBlock->blocksRaycasts);
    EXPECT_TRUE(imageComplete->activeSelf());
    world.Step(3.0);
    EXPECT_EQ(wonEvents, 1);
    EXPECT_EQ(Won(), 1);
    EXPECT_TRUE(headerComplete->activeSelf());
    // This path leaves the level's picture and the music as they were.
    EXPECT_FALSE(Play::Get()->End->activeSelf());
    EXPECT_FLOAT_EQ(Music(), musicBefore);
}

}  // namespace
}  // namespace tug::testing
