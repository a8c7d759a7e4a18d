// The game manager's level loop: the bonus decision, the analytics it sends, the entries it
// instantiates and replays, its Status, resuming a level left in progress and the screen scale.
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/math/random.h"
#include "game/user_data.h"
#include "mechanics/fitting/background_filler.h"
#include "tests/level_loop/level_loop_fixture.h"

namespace tug::testing {
namespace {

using GameManagerTest = LevelLoopTest;

// ---- the bonus decision ----

struct BonusCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    // One less than the count in the case's name, because the test makes the last completion
    // itself: 3 here means four completions when the decision falls.
    int completedBefore;  // normal levels completed (and moved on from) in this run
    int bonusLevels;      // bonus levels in the catalogue
    // Also chooses the bonus entry on offer: with 2 done the next is B3, and once it equals
    // bonusLevels none is left.
    int bonusCompleted;   // UserData HighestBonusLevel
    bool picked;          // the next level is picked from the level list
    bool expectBonus;
};

class BonusDecision : public LevelLoopTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(BonusDecision, OnlyAfterExactlyFourNotPickedWithBonusLevelsLeft) {
    const BonusCase& c = GetParam();
    BuildGameplay(MakeCatalogue(10, c.bonusLevels));
    // Set before the screen is shown, so that the run starts with this progress.
    UserData::Data.HighestBonusLevel = c.bonusCompleted;
    ShowGameplay();
    for (int i = 0; i < c.completedBefore; ++i) CompleteAndNext();
    ASSERT_FALSE(game->isBonusLevel) << "no bonus before the last step";

    // Done by hand instead of through CompleteAndNext, so that a pick can come between the
    // completion and the reset, as it does from the level list.
    game->OnCompleteLevel();
    if (c.picked) GameManager::SelectLevel(2);
    game->ResetLevel(c.picked);
    world.StepFrames(1);

    EXPECT_EQ(game->isBonusLevel, c.expectBonus);
    if (c.expectBonus) {
        EXPECT_EQ(CurrentLevelName(), "B" + std::to_string(c.bonusCompleted + 1));
        // Offering a bonus sets the run's count back to 0, so another four completions are needed
        // for the next one.
        EXPECT_EQ(game->GetLevelCount(), 0);
        EXPECT_TRUE(screenBonus->activeSelf());
        EXPECT_FALSE(header->activeSelf());
    } else {
        EXPECT_EQ(CurrentLevelName().front(), 'L');
        // Without a bonus the count keeps running, picked or not: FourButPicked has 3 + 1 = 4.
        EXPECT_EQ(game->GetLevelCount(), c.completedBefore + 1);
        EXPECT_FALSE(screenBonus->activeSelf());
        EXPECT_TRUE(header->activeSelf());
    }
}

// The first row meets every condition. The others each change one thing: the count, the pick or
// the number of bonus levels left; FourSecondBonusLeft still has 3 - 2 = 1 to offer.
INSTANTIATE_TEST_SUITE_P(Table, BonusDecision,
                         ::testing::Values(BonusCase{"FourCompleted", 3, 3, 0, false, true},
                                           BonusCase{"ThreeCompleted", 2, 3, 0, false, false},
                                           BonusCase{"FourButPicked", 3, 3, 0, true, false},
                                           BonusCase{"FourSecondBonusLeft", 3, 3, 2, false, true},
                                           BonusCase{"FourAllBonusDone", 3, 3, 3, false, false},
                                           BonusCase{"FourNoBonusLevels", 3, 0, 0, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(GameManagerTest, FourCompletionsOfferBonusOneWithText5Point1ThenLevelFive) {
    BuildGameplay(MakeCatalogue(10, 3));
    ShowGameplay();
    EXPECT_EQ(CurrentLevelName(), "L1");
    for (int i = 0; i < 4; ++i) CompleteAndNext();

    EXPECT_TRUE(game->isBonusLevel);
    // The index counts within the bonus list here, so B1 is 0 although the selected level is 5.
    EXPECT_EQ(game->CurrentLevelIndex(), 0);
    EXPECT_EQ(CurrentLevelName(), "B1");
    EXPECT_EQ(Events("level_bonus_show"), 1);
    // The text joins the waiting level number and the bonus number: level 5 and bonus 1 give
    // "5.1".
    EXPECT_EQ(LastLevelOf("level_bonus_show"), "5.1");
    EXPECT_EQ(ui->Title(), "") << "the bonus offer has no title";
    EXPECT_EQ(GameManager::LevelSelected, 5);
    EXPECT_EQ(Events("level_start"), 4) << "a bonus level logs no level_start";

    // Completing the bonus level counts it and leaves the level number alone.
    CompleteAndNext();
    EXPECT_EQ(UserData::Data.HighestBonusLevel, 1);
    EXPECT_FALSE(game->isBonusLevel);
    EXPECT_EQ(CurrentLevelName(), "L5");
    // Still 5, since only normal completions move the level number on.
    EXPECT_EQ(GameManager::LevelSelected, 5);
    EXPECT_EQ(ui->Title(), "Level 5");
    EXPECT_EQ(LastLevelOf("level_start"), "5");
    EXPECT_EQ(Events("level_win"), 4) << "a bonus level logs no level_win";
}

TEST_F(GameManagerTest, APickAtFourSkipsTheBonusForTheRestOfTheRun) {
    // Twenty entries keep the run inside the list: from L2, eight completions lead to L10, so no
    // random entry is drawn.
    BuildGameplay(MakeCatalogue(20, 3));
    ShowGameplay();
    for (int i = 0; i < 3; ++i) CompleteAndNext();
    game->OnCompleteLevel();
    ASSERT_EQ(game->GetLevelCount(), 4);
    GameManager::SelectLevel(2);
    game->ResetLevel(true);
    world.StepFrames(1);
    EXPECT_FALSE(game->isBonusLevel);
    EXPECT_EQ(CurrentLevelName(), "L2");

    // The bonus needs a count of exactly 4. The pick used that moment up without resetting the
    // count, which now runs from 5 to 12 and does not meet 4 again.
    for (int i = 0; i < 8; ++i) {
        CompleteAndNext();
        EXPECT_FALSE(game->isBonusLevel) << "after " << game->GetLevelCount() << " completions";
    }
    EXPECT_EQ(game->GetLevelCount(), 12);
    EXPECT_EQ(Events("level_bonus_show"), 0);
}

// ---- analytics ----

TEST_F(GameManagerTest, LevelEventsCarryTheLevelNumberAndFinalLevelComesBeforeTheWin) {
    BuildGameplay(MakeCatalogue(3, 0));
    ShowGameplay();
    EXPECT_EQ(LastLevelOf("level_start"), "1");
    game->ResetLevel(false);  // the same level again: no second level_start
    world.StepFrames(1);
    EXPECT_EQ(Events("level_start"), 1);

    CompleteAndNext();
    CompleteAndNext();
    EXPECT_EQ(LastLevelOf("level_win"), "2");
    ASSERT_EQ(GameManager::LevelSelected, 3);
    // Emptied so that indices 0 and 1 below are the two events of this completion alone.
    analytics.Clear();
    game->OnCompleteLevel();  // the last catalogue level
    ASSERT_EQ(analytics.events().size(), 2u);
    EXPECT_EQ(analytics.events()[0].name, "final_level");
    EXPECT_EQ(analytics.events()[1].name, "level_win");
    EXPECT_EQ(LastLevelOf("level_win"), "3");

    // Past the end of the list a random entry plays under the running level number.
    Random::InitState(7);
    game->ResetLevel(false);
    world.StepFrames(1);
    EXPECT_EQ(GameManager::LevelSelected, 4);
    EXPECT_EQ(ui->Title(), "Level 4");
    EXPECT_EQ(LastLevelOf("level_start"), "4");
    // The expected name is derived from the drawn index, so the check holds for whichever entry
    // the seed gives: index 1 is L2.
    EXPECT_EQ(CurrentLevelName(), "L" + std::to_string(game->CurrentLevelIndex() + 1));
}

// ---- replay ----

TEST_F(GameManagerTest, ReplayRebuildsTheRandomlyDrawnEntryStraightIntoPlay) {
    BuildGameplay(MakeCatalogue(5, 0));
    // Set before the screen is shown, because showing it starts the level; 12 lies beyond the five
    // entries.
    GameManager::LevelSelected = 12;  // past the end: a random entry
    Random::InitState(3);
    ShowGameplay();
    world.StepFrames(1);
    const std::string drawn = CurrentLevelName();
    const int index = game->CurrentLevelIndex();
    ASSERT_EQ(drawn, "L" + std::to_string(index + 1));
    const int eventsBefore = static_cast<int>(analytics.events().size());

    // Repeated because one redraw could hit the same entry by luck: with an even draw among five,
    // six matches in a row would have a chance of 1 in 15,625.
    for (int round = 0; round < 6; ++round) {
        // A Ref and not a raw pointer, so that the last check of the round can see the object
        // disappear.
        Ref<GameObject> before = game->LevelObject();
        game->ReplayLevel(false);
        // Destruction is deferred, so the old and the new instance exist side by side until the
        // frame ends; the level name must already come from the new one.
        EXPECT_TRUE(before->destroyPending());
        EXPECT_EQ(CurrentLevelName(), drawn);
        EXPECT_EQ(game->CurrentLevelIndex(), index);
        EXPECT_FALSE(LevelChild(0)->activeSelf()) << "no start screen";
        EXPECT_TRUE(LevelChild(1)->activeSelf()) << "straight into play";
        EXPECT_EQ(game->CurrentLevel.LevelName, "Name " + drawn);
        world.StepFrames(1);
        EXPECT_EQ(before, nullptr) << "the old instance is gone at the end of the frame";
    }
    EXPECT_EQ(static_cast<int>(analytics.events().size()), eventsBefore) << "a replay logs nothing";
    EXPECT_EQ(GameManager::Status, GameStatus::Continue);
}

TEST_F(GameManagerTest, ReplayWithStartShowsTheStartScreenAndTheLevelHeader) {
    BuildGameplay(MakeCatalogue(3, 3));
    ShowGameplay();
    for (int i = 0; i < 4; ++i) CompleteAndNext();
    ASSERT_TRUE(game->isBonusLevel);
    // Both headers are put in the opposite of the expected state, so the checks below show that
    // the replay itself switches them.
    headerIngame->SetActive(true);
    header->SetActive(false);

    game->ReplayLevel(true);
    EXPECT_TRUE(game->isBonusLevel) << "the bonus decision is not made again";
    EXPECT_EQ(CurrentLevelName(), "B1");
    EXPECT_TRUE(LevelChild(0)->activeSelf());
    EXPECT_FALSE(LevelChild(1)->activeSelf());
    EXPECT_TRUE(header->activeSelf());
    EXPECT_FALSE(headerIngame->activeSelf());
    // Already 0 since the bonus was offered; a replay does not count as a completion.
    EXPECT_EQ(game->GetLevelCount(), 0);
}

// ---- Status and resuming ----

TEST_F(GameManagerTest, StatusFollowsTheLevelAndEnablingResumesALevelInProgress) {
    BuildGameplay(MakeCatalogue(3, 0));
    EXPECT_EQ(GameManager::Status, GameStatus::New);
    ShowGameplay();
    EXPECT_EQ(GameManager::Status, GameStatus::Continue);
    Ref<GameObject> first = game->LevelObject();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->transform()->parent(), levelRoot);
    EXPECT_TRUE(header->activeSelf());
    EXPECT_EQ(ui->Title(), "Level 1");

    // Leave the screen mid-level with the level changed, and come back: the same instance.
    LevelChild(0)->SetActive(false);
    LevelChild(1)->SetActive(true);
    HideGameplay();
    world.StepFrames(3);
    ShowGameplay();
    world.StepFrames(1);
    // The same pointer shows that the level was resumed, not rebuilt, which is also why
    // level_start stays at 1.
    EXPECT_EQ(game->LevelObject(), first.get());
    EXPECT_FALSE(LevelChild(0)->activeSelf());
    EXPECT_TRUE(LevelChild(1)->activeSelf());
    EXPECT_EQ(Events("level_start"), 1);

    game->OnCompleteLevel();
    // Status decides what the next showing does: Continue resumes the instance, New replaces it.
    // The completion sets it back to New and has already moved LevelSelected to 2.
    EXPECT_EQ(GameManager::Status, GameStatus::New);
    EXPECT_EQ(game->LevelObject(), first.get())
        << "the won level stays behind the completion screen";
    EXPECT_EQ(GameManager::LevelSelected, 2);

    // A completed level left behind is replaced when the screen is shown again.
    HideGameplay();
    ShowGameplay();
    EXPECT_EQ(GameManager::Status, GameStatus::Continue);
    EXPECT_EQ(CurrentLevelName(), "L2");
    // The old instance is only marked for destruction when L2 replaces it, so a frame must end
    // before the Ref goes null.
    world.StepFrames(1);
    EXPECT_FALSE(first) << "the won level is thrown away";
}

TEST_F(GameManagerTest, ResetLevelDestroysTheInstanceAtTheEndOfTheFrame) {
    BuildGameplay(MakeCatalogue(3, 0));
    ShowGameplay();
    Ref<GameObject> first = game->LevelObject();
    game->OnCompleteLevel();
    game->ResetLevel(false);
    // Still true: an object waiting for destruction counts as alive until the frame ends.
    EXPECT_TRUE(first);
    EXPECT_TRUE(first->destroyPending());
    EXPECT_EQ(GameManager::Status, GameStatus::Continue);
    EXPECT_EQ(CurrentLevelName(), "L2");
    world.StepFrames(1);
    EXPECT_FALSE(first);
    // Counted after the step, as the pending instance would otherwise still be a child next to L2.
    EXPECT_EQ(levelRoot->childCount(), 1);
}

TEST_F(GameManagerTest, WithoutACatalogueNothingStartsAndOneErrorSaysWhy) {
    // Opened before the setup, so an error raised while building or while showing is counted, and
    // there must be exactly one in total.
    LogCapture log;
    BuildGameplay(nullptr);
    ShowGameplay();
    EXPECT_EQ(GameManager::Status, GameStatus::New);
    EXPECT_EQ(game->LevelObject(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "GameManager: the level manager has no catalogue; no level is started"),
              1);
}

// ---- screen scale ----

TEST_F(GameManagerTest, TheBalanceRatioScalesEveryInstance) {
    BuildGameplay(MakeCatalogue(3, 0));
    // Static and optional; it is set before the screen is shown because the scale is applied as an
    // instance is made.
    BackgroundFiller::BalanceRatio = 0.9f;
    ShowGameplay();
    // The ratio goes to x and y, while z becomes 0.
    EXPECT_EQ(game->LevelObject()->transform()->localScale(), (Vector3{0.9f, 0.9f, 0.0f}));
    // A replay makes a new instance, so the ratio has to be applied again to that one.
    game->ReplayLevel(false);
    EXPECT_EQ(game->LevelObject()->transform()->localScale(), (Vector3{0.9f, 0.9f, 0.0f}));

    // With no ratio the instance keeps a scale of 1 on all axes, z included.
    BackgroundFiller::BalanceRatio.reset();
    game->ResetLevel(false);
    EXPECT_EQ(game->LevelObject()->transform()->localScale(), (Vector3{1.0f, 1.0f, 1.0f}));
}

}  // namespace
}  // namespace tug::testing
