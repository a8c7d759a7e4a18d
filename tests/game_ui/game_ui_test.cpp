// The in-game interface: the state each operation leaves, every button's placement and flow
// (ads completing at once in debug mode, a rewarded video that is not ready), the hint from level
// 2, the music rule around the completion screen, skips, back on a bonus level, the parkour
// handler's level-won sequence, and a skip closed before its reward meeting the next level's
// interstitial.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/time/time.h"
#include "game/play.h"
#include "game/setting_data.h"
#include "game/user_data.h"
#include "monetisation/ads_manager.h"
#include "monetisation/google_mobile_ads_manager.h"
#include "monetisation/monetisation_types.h"
#include "popups/dialogs/dialog_types.h"
#include "popups/framework/popup_manager.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/mediation/mediation.h"
#include "tests/level_loop/level_loop_fixture.h"

namespace tug::testing {
namespace {

// The defaulted operator== compares the three strings member by member, so one EXPECT_EQ checks
// format, placement and result together.
struct AdCall {
    std::string format, placement, result;
    bool operator==(const AdCall&) const = default;
};

// Gameplay scene with both ad managers and a trace sink. Tests press the interface's handlers
// directly, step the world's clock and then read the visible objects, the recorded ad calls and
// the win count.
class GameUITest : public LevelLoopTest {
  protected:
    void SetUp() override {
        RegisterMonetisationTypes();
        RegisterDialogTypes();
        ads = GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        ads->isDebug = true;  // every ad completes at once
        banners =
            GameObject::Create("GoogleMobileAdsManager")->AddComponent<GoogleMobileAdsManager>();
        // The sink captures this fixture by pointer, so it must not outlive the test; TearDown
        // replaces it. It is set before the scene is built, so events traced during the build are
        // recorded too.
        Trace::SetSink([this](std::string_view kind, const nlohmann::json& f) {
            if (kind == "ad_call") calls.push_back({f["format"], f["placement"], f["result"]});
            if (kind == "level_won") ++won;
        });
        BuildGameplay(MakeCatalogue(10, 2));
        buttonContinue->SetActive(false);
        ShowGameplay();
        world.StepFrames(1);
    }
    void TearDown() override {
        // The empty sink comes first, so nothing traced later in the teardown reaches this
        // fixture. The two instance pointers are static and would otherwise carry over into the
        // next test.
        Trace::SetSink({});
        AdsManager::instance = nullptr;
        GoogleMobileAdsManager::instance = nullptr;
    }

    /// Taps the start object and waits for the playing field.
    void StartPlay() {
        Tap({0.0f, -2.0f});
        world.Step(1.0);
    }
    /// Wins the level in play through the parkour handler and waits past the white.
    void Win() {
        // The completion screen comes about 2.55 s after the click, so 3.2 s leaves some 0.65 s
        // for the white to pass.
        ui->OnParkourLevelClick();
        world.Step(3.2);
    }
    /// Banner loads started since the capture began.
    static int BannerLoads(const LogCapture& log) {
        int n = 0;
        // The comparison adds 1 for each line that contains the text, so two matches in one line
        // count once.
        for (const LogLine& line : log.lines())
            n += line.text.find("LOAD COLLAP") != std::string::npos;
        return n;
    }
    // The lookup is checked as well as the value: a mixer that cannot supply "music" fails the
    // test here, but the function still returns.
    float Music() const {
        float db = 0.0f;
        EXPECT_TRUE(mixer->GetFloat("music", db));
        return db;
    }
    // The field order is the order of the braces in the state table: {false, true, false, false,
    // true, false} means the in-game header and the completion picture are up and the rest is
    // hidden.
    struct Visible {
        bool header, ingame, complete, button, image, bonus;
        bool operator==(const Visible&) const = default;
    };
    // Reads each object's own active flag, in the order Visible declares its fields.
    Visible State() const {
        return {header->activeSelf(),         headerIngame->activeSelf(),
                headerComplete->activeSelf(), buttonComplete->activeSelf(),
                imageComplete->activeSelf(),  screenBonus->activeSelf()};
    }

    AdsManager* ads = nullptr;
    GoogleMobileAdsManager* banners = nullptr;
    // Ad calls in the order they were traced, so calls.back() is the result of the latest press.
    std::vector<AdCall> calls;
    // Counts "level_won" trace events. The "level_win" event checked through Events() is a
    // separate record under another name.
    int won = 0;
};

// ---- the state table ----

TEST_F(GameUITest, EachOperationLeavesItsRowOfTheStateTable) {
    // normal level start
    EXPECT_EQ(State(), (Visible{true, false, false, false, false, false}));
    EXPECT_EQ(ui->Title(), "Level 1");
    EXPECT_FALSE(ui->MaskBlock->blocksRaycasts);
    // playing
    StartPlay();
    EXPECT_EQ(State(), (Visible{false, true, false, false, false, false}));
    EXPECT_EQ(ui->Title(), "Name L1");
    // won, before the white midpoint
    ui->OnParkourLevelClick();
    // One second into the roughly 2.55 s sequence: the picture is already up, the in-game header
    // has not yet gone, and the mask blocks input so that nothing can be pressed meanwhile.
    world.Step(1.0);
    EXPECT_EQ(State(), (Visible{false, true, false, false, true, false}));
    EXPECT_TRUE(ui->MaskBlock->blocksRaycasts);
    // completion screen
    world.Step(2.0);
    // Three seconds after the click, past the change at full white: the header and button of the
    // completion screen replace the picture, and input is open again.
    EXPECT_EQ(State(), (Visible{false, false, true, true, false, false}));
    EXPECT_FALSE(ui->MaskBlock->blocksRaycasts);
    EXPECT_EQ(ui->Title(), "");
    // bonus offer
    ui->OnLevelBonusStart();
    // Checked without stepping the world, so the bonus offer has to replace the completion screen
    // within the call itself.
    EXPECT_EQ(State(), (Visible{false, false, false, false, false, true}));
    EXPECT_EQ(ui->Title(), "");
}

// ---- the level-won sequence of the parkour handler ----

TEST_F(GameUITest, ParkourWinShowsThePictureAtOnceAndTheCompletionScreenAtFullWhite) {
    StartPlay();
    const int clicks = Clicks();
    const double at = Time::time();
    ui->OnParkourLevelClick();
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_TRUE(imageComplete->activeSelf());
    // The checks at 2.45 s and 2.55 s bracket the moment of the win: nothing is counted at the
    // first, and all of it is done at the second.
    world.Step(2.45);
    EXPECT_EQ(won, 0);
    EXPECT_FALSE(headerComplete->activeSelf());
    world.Step(0.1);
    EXPECT_EQ(won, 1);
    EXPECT_NEAR(Time::time() - at, 2.55, 0.02);
    EXPECT_FLOAT_EQ(WhiteAlpha(), 1.0f);
    EXPECT_TRUE(headerComplete->activeSelf());
    EXPECT_TRUE(Play::Get()->End->activeSelf());
    EXPECT_FLOAT_EQ(Music(), -80.0f);
    // The selection moves to level 2 with the win itself, before the next-level button is pressed.
    EXPECT_EQ(GameManager::LevelSelected, 2);
}

// ---- buttons: placements and flows ----

TEST_F(GameUITest, InterstitialButtonsPassTheirPlacementsAndActAtFullWhite) {
    StartPlay();
    // The capture spans the whole test, so the banner count at the end covers all four
    // interstitial presses: replay, back, continue and complete.
    LogCapture log;
    ui->OnReplayClick();
    EXPECT_EQ(calls.back(), (AdCall{"interstitial", "replay", "debug"}));
    EXPECT_EQ(Events("level_replay"), 1) << "logged before the ad";
    // Full white falls between 0.45 s and 0.55 s after the press. The action must not have
    // happened at the first check and must have happened at the second; the later 0.6 s steps
    // simply go past it.
    world.Step(0.45);
    EXPECT_EQ(LevelChild(0)->activeSelf(), false) << "not before full white";
    world.Step(0.1);
    EXPECT_TRUE(LevelChild(1)->activeSelf()) << "replay goes straight into play";
    EXPECT_FALSE(LevelChild(0)->activeSelf());
    EXPECT_EQ(LastLevelOf("level_replay"), "1");

    ui->OnBackClick();
    EXPECT_EQ(calls.back(), (AdCall{"interstitial", "back_ingame", "debug"}));
    world.Step(0.6);
    EXPECT_TRUE(LevelChild(0)->activeSelf()) << "back to the start screen";
    EXPECT_TRUE(header->activeSelf());
    EXPECT_EQ(ui->Title(), "Level 1");

    ui->OnContinueClick();
    EXPECT_EQ(calls.back(), (AdCall{"interstitial", "countinue", "debug"}));
    world.Step(0.6);
    EXPECT_EQ(CurrentLevelName(), "L1") << "continue starts the next level as it stands";

    Win();
    // The win has already selected level 2, so this press loads L2, whereas the continue press
    // above, with no win before it, loaded L1.
    ui->OnCompleteClick();
    EXPECT_EQ(calls.back(), (AdCall{"interstitial", "complete_click", "debug"}));
    world.Step(0.6);
    EXPECT_EQ(CurrentLevelName(), "L2");
    EXPECT_EQ(BannerLoads(log), 4) << "every completion reloaded the banner";
}

TEST_F(GameUITest, LevelListAndPauseOpenTheirPopups) {
    StartPlay();
    ui->OnSelectableLevelsClick();
    EXPECT_EQ(calls.back(), (AdCall{"interstitial", "list_level", "debug"}));
    world.StepFrames(2);
    EXPECT_TRUE(PopupSystem::PopupManager::Get()->hasPopupShowing);
    // Taken after the level list's ad call, so an unchanged count shows that the pause button made
    // none.
    const std::size_t before = calls.size();
    ui->OnHomeClick();
    world.StepFrames(2);
    EXPECT_TRUE(PopupSystem::PopupManager::Get()->hasPopupShowing);
    EXPECT_EQ(calls.size(), before) << "the pause button passes no ad";
}

TEST_F(GameUITest, RewardedButtonsDoNothingWhenNoVideoIsReady) {
    // Outside debug mode the result depends on a video being loaded, and this fixture loads none,
    // so each request ends as not_ready.
    ads->isDebug = false;
    // Level 1 has no hint button, so the test moves to level 2, where the button is visible and
    // can be seen to stay after the refused request.
    GameManager::LevelSelected = 2;
    game->ResetLevel(false);
    world.StepFrames(1);
    StartPlay();
    const int highest = UserData::Data.HighestLevel;
    ui->OnSkipClick();
    ui->OnHelpClick();
    ui->OnPlayBonusLevelClick();
    world.Step(1.0);
    // A fatal check, because it establishes that each of the three presses made exactly one
    // request before their contents are compared.
    ASSERT_EQ(calls.size(), 3u);
    for (const AdCall& c : calls) EXPECT_EQ(c, (AdCall{"rewarded", "", "not_ready"}));
    EXPECT_EQ(won, 0);
    EXPECT_EQ(UserData::Data.HighestLevel, highest);
    EXPECT_TRUE(buttonHelp->activeSelf());
    EXPECT_EQ(os.toasts().shown().front().text, "Ads not ready yet!");
}

TEST_F(GameUITest, ASkipCountsAsACompletionAndStartsTheNextLevel) {
    StartPlay();
    ui->OnSkipClick();
    EXPECT_EQ(calls.back(), (AdCall{"rewarded", "", "debug"}));
    // A skip needs only the white transition of about half a second; it does not go through the
    // 2.55 s picture sequence of a parkour win.
    world.Step(0.6);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(UserData::Data.HighestLevel, 2);
    EXPECT_EQ(GameManager::LevelSelected, 2);
    EXPECT_EQ(game->GetLevelCount(), 1) << "toward the bonus level";
    EXPECT_EQ(Events("level_win"), 1);
    EXPECT_EQ(CurrentLevelName(), "L2");
    EXPECT_TRUE(header->activeSelf());
}

TEST_F(GameUITest, TheHintButtonIsThereFromLevelTwoAndGoesWhenTheHintShows) {
    EXPECT_FALSE(buttonHelp->activeSelf()) << "level 1 has no hint";
    CompleteAndNext();
    EXPECT_TRUE(buttonHelp->activeSelf());
    StartPlay();
    // The hint is built by hand: a tagged object under the playing field with an inactive child.
    // The press must activate that child, and with debug ads completing at once no frame is needed
    // in between.
    GameObject* help = GameObject::Create("HelpObject", LevelChild(1)->transform());
    help->setTag("Help object");
    GameObject* hint = GameObject::Create("Hint", help->transform());
    hint->SetActive(false);
    ui->OnHelpClick();
    EXPECT_EQ(calls.back(), (AdCall{"rewarded", "", "debug"}));
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_FALSE(buttonHelp->activeSelf());
}

struct MusicCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and contain only
    // characters that googletest allows in names.
    const char* name;
    bool musicSetting;
    float afterNext;  // the mixer's music level once the next level starts
};

class MusicRule : public GameUITest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicRule, SilentOnTheCompletionScreenAndBackOnlyWhenTheSettingIsOn) {
    // The setting is written before the level starts and is read again at the end, which shows
    // that silencing the completion screen changes the mixer and not the player's choice.
    SettingData::Data->Set(SETTING::MUSIC, GetParam().musicSetting);
    ui->OnLevelStart();
    StartPlay();
    Win();
    EXPECT_FLOAT_EQ(Music(), -80.0f);
    ui->OnCompleteClick();
    // The same bracket around full white as for the other buttons: still -80 at 0.45 s, and the
    // case's own level at 0.55 s.
    world.Step(0.45);
    EXPECT_FLOAT_EQ(Music(), -80.0f) << "not before full white";
    world.Step(0.1);
    EXPECT_FLOAT_EQ(Music(), GetParam().afterNext);
    EXPECT_EQ(SettingData::Get(SETTING::MUSIC), GetParam().musicSetting) << "setting untouched";
}

INSTANTIATE_TEST_SUITE_P(Table, MusicRule,
                         ::testing::Values(MusicCase{"MusicOn", true, 1.0f},
                                           MusicCase{"MusicOff", false, -80.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- the bonus offer ----

struct BannerCase {
    const char* name;
    // With 3, the loop completes levels 1 to 3 and the win that follows is the fourth, the one
    // that brings the bonus offer.
    int completedBefore;  // normal levels completed before the one won here
    // The catalogue is built with 2 bonus levels, so 2 here means none is left to offer.
    int bonusDone;        // UserData HighestBonusLevel
    int bannerLoads;      // by the next-level press
    bool offer;           // the bonus offer follows
};

class NextLevelBanner : public GameUITest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(NextLevelBanner, IsNotReloadedBeforeTheBonusOfferOrWithNoBonusLevelLeft) {
    const BannerCase& c = GetParam();
    UserData::Data.HighestBonusLevel = c.bonusDone;
    for (int i = 0; i < c.completedBefore; ++i) CompleteAndNext();
    StartPlay();
    Win();
    // Started after the win, so only loads caused by the next-level press are counted.
    LogCapture log;
    ui->OnCompleteClick();
    world.Step(0.6);
    EXPECT_EQ(BannerLoads(log), c.bannerLoads);
    EXPECT_EQ(screenBonus->activeSelf(), c.offer);
    EXPECT_EQ(game->isBonusLevel, c.offer);
}

// Only the first row reloads the banner. The second has the offer coming; the last two have no
// bonus level left, and so no offer even after the fourth completion.
INSTANTIATE_TEST_SUITE_P(Table, NextLevelBanner,
                         ::testing::Values(BannerCase{"FirstCompletion", 0, 0, 1, false},
                                           BannerCase{"FourthCompletion", 3, 0, 0, true},
                                           BannerCase{"AllBonusDone", 0, 2, 0, false},
                                           BannerCase{"FourthAllBonusDone", 3, 2, 0, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(GameUITest, TheBonusOfferIsPlayedAfterItsVideoAndBackReplacesItWithTheNextLevel) {
    for (int i = 0; i < 4; ++i) CompleteAndNext();
    ASSERT_TRUE(game->isBonusLevel);
    // The selection already points at normal level 5 while the bonus level is on offer, which is
    // why going back later lands on L5.
    EXPECT_EQ(GameManager::LevelSelected, 5);
    ui->OnPlayBonusLevelClick();
    EXPECT_EQ(calls.back(), (AdCall{"rewarded", "", "debug"}));
    EXPECT_EQ(Events("level_bonus_start"), 1);
    EXPECT_EQ(LastLevelOf("level_bonus_start"), "5.1");
    world.Step(1.0);
    EXPECT_TRUE(LevelChild(1)->activeSelf()) << "the bonus level is in play";

    ui->OnBackClick();
    world.Step(0.6);
    EXPECT_FALSE(game->isBonusLevel);
    EXPECT_EQ(CurrentLevelName(), "L5");
    EXPECT_TRUE(header->activeSelf());
    EXPECT_FALSE(headerIngame->activeSelf());
}

TEST_F(GameUITest, ContinueOnTheBonusOfferGoesToTheNextNormalLevel) {
    for (int i = 0; i < 4; ++i) CompleteAndNext();
    ASSERT_TRUE(game->isBonusLevel);
    ui->OnContinueClick();
    world.Step(0.6);
    EXPECT_FALSE(game->isBonusLevel);
    EXPECT_EQ(CurrentLevelName(), "L5");
    EXPECT_FALSE(screenBonus->activeSelf());
}

// ---- with real ads: the mediation stand-in on the world's clock ----

class GameUIWithAdsTest : public GameUITest {
  protected:
    void SetUp() override {
        GameUITest::SetUp();
        auto m = std::make_unique<SimulatedMediation>();
        // The raw pointer is taken before ownership moves to Ads. It stays usable only until
        // TearDown installs the previous mediation again.
        mediation = m.get();
        previousMediation = Ads::InstallMediation(std::move(m));
        previousNetwork = Ads::InstallNetwork(std::make_unique<SimulatedAdNetwork>());
        previousDispatcher =
            Dispatcher::Install(std::make_unique<MainThreadDispatcher>(&world.clock()));
        ads->isDebug = false;
        ads->SetDone();
        ads->LoadAdsMAX();
        ASSERT_TRUE(RunUntil([&] { return ads->IsInterstitialReady() && ads->IsRewardedReady(); }));
    }
    void TearDown() override {
        // The managers let go of the stand-ins before these are put back.
        DestroyImmediate(ads->gameObject());
        DestroyImmediate(banners->gameObject());
        Dispatcher::Install(std::move(previousDispatcher));
        Ads::InstallNetwork(std::move(previousNetwork));
        Ads::InstallMediation(std::move(previousMediation));
        // These statics outlive the fixture; clearing them keeps a pending reward action from
        // running in a later test.
        AdsManager::actionRewarded = nullptr;
        AdsManager::levelInPlay = nullptr;
        GameUITest::TearDown();
    }
    /// Frames until `done` holds (at most `maxSeconds`), the dispatcher pumped before each, as
    /// the game loop does.
    template <class F>
    bool RunUntil(F done, double maxSeconds = 30.0) {
        // The condition is tested before each frame, so no frame runs if it already holds, and
        // once more after the last frame, so success on the final one still counts.
        for (int i = 0; i < static_cast<int>(maxSeconds * TestWorld::kFrameRate); ++i) {
            if (done()) return true;
            Dispatcher::Pump();
            world.StepFrames(1);
        }
        return done();
    }
    void Run(double seconds) {
        // A condition that never holds makes the loop run its full time; the false it returns is
        // of no interest.
        RunUntil([] { return false; }, seconds);
    }
    /// Until the full-screen ad on screen has closed.
    bool RunUntilClosed() {
        // Returns true at once when no ad is showing, so callers first assert that the last call's
        // result was "shown".
        return RunUntil([&] { return !mediation->fullscreenShowing(); }, 10.0);
    }

    SimulatedMediation* mediation = nullptr;
    std::unique_ptr<MediationService> previousMediation;
    std::unique_ptr<AdNetworkService> previousNetwork;
    std::unique_ptr<MainThreadDispatcher> previousDispatcher;
};

TEST_F(GameUIWithAdsTest, ASkipClosedEarlyDoesNotCompleteTheNextLevelAtTheNextInterstitial) {
    StartPlay();
    // The video will close without granting its reward, which leaves the skip requested but not
    // earned.
    mediation->SetRewardGranted(false);
    ui->OnSkipClick();
    ASSERT_EQ(calls.back(), (AdCall{"rewarded", "", "shown"}));
    ASSERT_TRUE(RunUntilClosed());
    // Longer than the half second a granted skip takes, so a skip wrongly carried out would have
    // been counted by now.
    Run(0.6);
    EXPECT_EQ(won, 0) << "closed before its reward: no skip";

    // Level 1 is now won by playing, which brings the win count to 1. If the abandoned skip ran at
    // the next interstitial, it would count a second win and move progress past level 2.
    ui->OnParkourLevelClick();
    Run(3.2);
    ASSERT_EQ(UserData::Data.HighestLevel, 2) << "level 1 won";
    LogCapture log;
    ui->OnCompleteClick();
    ASSERT_EQ(calls.back(), (AdCall{"interstitial", "complete_click", "shown"}));
    ASSERT_TRUE(RunUntilClosed());
    Run(0.6);
    EXPECT_EQ(CurrentLevelName(), "L2");
    EXPECT_TRUE(header->activeSelf()) << "level 2 waits on its start screen";
    EXPECT_EQ(won, 1);
    EXPECT_EQ(UserData::Data.HighestLevel, 2) << "level 2 was not played";
    EXPECT_EQ(GameManager::LevelSelected, 2);
    // The capture began after the win, so the stale action is dropped during or after the
    // next-level press, and exactly once.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "on level 1: its action is dropped"), 1);
}

}  // namespace
}  // namespace tug::testing
