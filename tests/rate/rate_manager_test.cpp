// The rating panel: when it opens (the stored counter against level_show_rate, the country
// switch), its slide in and out, the feedback panel once per showing, and five stars sending the
// player to the in-app review or, when that fails, to the store page.
#include "popups/rate/store_listing.h"
#include "tests/rate/rate_fixture.h"

namespace tug::Vesk::Rate {
namespace {

using RateManagerTest = RateFixture;

TEST_F(RateManagerTest, OpensOnlyAtTheConfiguredCallAndCountsEveryCall) {
    config->level_show_rate = 3;
    RateManager* panel = MakePanel();
    world.StepFrames(1);
    // A missing counter reads as 1 and each call adds one. Call 3 therefore starts with 3 stored,
    // equal to level_show_rate, and opens the panel; after call 5 the counter stands at 6.
    for (int call = 1; call <= 5; ++call) {
        panel->ShowPopup(false);
        world.Step(0.5);
        EXPECT_EQ(panel->IsShown(), call == 3) << "call " << call;
        EXPECT_EQ(ads->IsDone(), call >= 3) << "interstitials are allowed from the opening on";
        EXPECT_EQ(PlayerPrefs::GetInt(RateManager::kDoneRateKey, 1), call + 1);
        // The panel is closed before the next call, so a true IsShown at call 4 or 5 could come
        // only from a second opening.
        if (panel->IsShown()) {
            panel->HidePopup();
            world.Step(0.5);
            EXPECT_FALSE(panel->IsShown());
        }
    }
}

TEST_F(RateManagerTest, TheCountrySwitchKeepsThePanelClosedAndTheCounterStill) {
    // The other tests show that the first call opens the panel when level_show_rate is left alone,
    // so here the switch alone accounts for it staying closed.
    config->show_rate_off_country = true;
    RateManager* panel = MakePanel();
    panel->ShowPopup(false);
    world.Step(0.5);
    EXPECT_FALSE(panel->IsShown());
    // HasKey tells a counter that was never written from one that was written with its starting
    // value, which GetInt with a default could not.
    EXPECT_FALSE(PlayerPrefs::HasKey(RateManager::kDoneRateKey));
    EXPECT_FALSE(ads->IsDone());
}

TEST_F(RateManagerTest, ThePanelSlidesInFadesInAndOnlyThenTheBackdropClosesIt) {
    RateManager* panel = MakePanel();
    world.StepFrames(1);
    ASSERT_FALSE(panel->IsShown());
    panel->ShowPopup(false);
    // IsShown turns true within the call itself, while the panel is still one full height down and
    // transparent. It reports that a showing has begun, not that the slide is over.
    EXPECT_TRUE(panel->IsShown());
    EXPECT_FLOAT_EQ(PanelY(panel), -panel->panelHeight);
    EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 0.0f);

    world.StepFrames(6);  // 0.1 s: halfway, linear
    EXPECT_NEAR(PanelY(panel), -panel->panelHeight / 2.0f, 1.0f);
    // The whole slide takes 12 frames, 0.2 s. Had this early press counted, the panel would not be
    // at rest with full alpha six frames later.
    panel->btnBackdrop->Press();  // not yet fully shown: nothing
    world.StepFrames(6);
    EXPECT_FLOAT_EQ(PanelY(panel), 0.0f);
    EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 1.0f);
    EXPECT_TRUE(panel->IsShown());

    panel->btnBackdrop->Press();
    world.StepFrames(6);
    EXPECT_NEAR(PanelY(panel), -panel->panelHeight / 2.0f, 1.0f);
    EXPECT_TRUE(panel->IsShown()) << "shown until the slide has ended";
    world.StepFrames(6);
    EXPECT_FLOAT_EQ(PanelY(panel), -panel->panelHeight);
    EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 0.0f);
    EXPECT_FALSE(panel->IsShown());
    // A listener left on the backdrop would pile up with the one added at the next showing.
    EXPECT_EQ(panel->btnBackdrop->onClick.listenerCount(), 0);
}

TEST_F(RateManagerTest, FourStarsShowTheFeedbackOnceAndLaterStarsOnlyRelight) {
    RateManager* panel = MakePanel();
    panel->ShowPopup(false);
    world.Step(0.5);
    // Taken before the click, as the height the star row must have reached once the feedback has
    // opened.
    const Vector3 top = panel->topPoint->position();
    EXPECT_TRUE(panel->objSubmitGray->activeSelf());
    EXPECT_FALSE(panel->objSubmitGreen->activeSelf());

    // Star indexes start at 0, so 3 means four stars and lights indexes 0 to 3.
    panel->OnStarClick(3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(panel->starsOn[i]->activeSelf(), i <= 3) << i;
    EXPECT_FALSE(panel->objSubmitGray->activeSelf());
    EXPECT_TRUE(panel->objSubmitGreen->activeSelf());
    EXPECT_FALSE(panel->titleObject->activeSelf());
    // The feedback starts from scale 0 in the same call and grows to 1 over the next 12 frames.
    EXPECT_FLOAT_EQ(panel->feedbackObj->transform()->localScale().x, 0.0f);
    world.StepFrames(12);
    EXPECT_FLOAT_EQ(panel->feedbackObj->transform()->localScale().x, 1.0f);
    EXPECT_NEAR(panel->starRow->position().y, top.y, 1e-3f);
    // This handle is compared after the second click: an equal one proves that no new sequence was
    // built, even though the scale would read 1 either way.
    const Sequence first = panel->sequence2;

    panel->OnStarClick(1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(panel->starsOn[i]->activeSelf(), i <= 1) << i;
    EXPECT_TRUE(panel->sequence2 == first) << "the feedback is not animated again";
    EXPECT_FLOAT_EQ(panel->feedbackObj->transform()->localScale().x, 1.0f);
    EXPECT_TRUE(panel->IsShown()) << "a low rating keeps the panel up";
    EXPECT_EQ(review->launches(), 0);
}

TEST_F(RateManagerTest, FiveStarsLaunchTheReviewWhileThePanelSlidesAway) {
    RateManager* panel = MakePanel();
    world.Step(1.0);  // the ticket asked for when the panel became active has arrived
    ASSERT_EQ(review->requests(), 1);
    ASSERT_TRUE(panel->_playReviewInfo);
    panel->ShowPopup(false);
    world.Step(0.5);

    // Index 4 is the fifth star, the one that leads to a review instead of the feedback.
    panel->OnStarClick(4);
    EXPECT_EQ(review->launches(), 1) << "the ticket is used at once";
    // Still one request, since the ticket fetched in advance is used instead of a new one.
    EXPECT_EQ(review->requests(), 1);
    world.StepFrames(6);
    EXPECT_LT(PanelY(panel), -100.0f) << "sliding away at the same time";
    world.Step(2.0);
    EXPECT_EQ(review->dialogsShown(), 1);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_FALSE(panel->_playReviewInfo) << "a launch consumes the ticket";
    EXPECT_TRUE(Urls().empty());
}

TEST_F(RateManagerTest, ReviewFailuresFallBackToTheStorePage) {
    struct Case {
        const char* name;
        bool failFirstRequest;
        bool failForcedRequest;
        bool failLaunch;
        int requests;
        int launches;
        int storePages;
    };
    // The last three columns are expected totals. When the first request fails, the star click
    // forces a second, giving 2 requests. If that fails too, nothing is launched and the store
    // page opens once. A failed launch still counts as a launch, so the last row has 1 launch and
    // 1 store page.
    const Case cases[] = {
        {"ticket ready", false, false, false, 1, 1, 0},
        {"first request failed, forced one works", true, false, false, 2, 1, 0},
        {"both requests failed", true, true, false, 2, 0, 1},
        {"launch failed", false, false, true, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // A new service per case starts its counts from zero. The result of Install is dropped
        // here, so previousReview still holds the service from before the fixture for the
        // destructor to restore.
        auto simulated = std::make_unique<SimulatedReviewService>();
        review = simulated.get();
        Review::Install(std::move(simulated));
        os.urls().Clear();
        // This has to be set before MakePanel, because the panel asks for its first ticket as soon
        // as it becomes active.
        if (c.failFirstRequest) review->FailNextRequest();
        RateManager* panel = MakePanel();
        world.Step(1.0);
        EXPECT_TRUE(Urls().empty()) << c.name << ": a failed first request is ignored";
        // Set after the first request has had its second to finish, so that the failure falls on
        // the forced request and not on the first one.
        if (c.failForcedRequest) review->FailNextRequest();
        if (c.failLaunch) review->FailNextLaunch();
        panel->OnStarClick(4);
        world.Step(3.0);
        EXPECT_EQ(review->requests(), c.requests) << c.name;
        EXPECT_EQ(review->launches(), c.launches) << c.name;
        const std::vector<std::string> urls = Urls();
        ASSERT_EQ(urls.size(), static_cast<std::size_t>(c.storePages)) << c.name;
        for (const std::string& url : urls) {
            EXPECT_EQ(url, StoreListing::detailsAddress() + "com.tug.game") << c.name;
        }
        // Each case builds a panel of its own, so the old one is removed and a frame is run before
        // the next service is installed.
        Destroy(panel->gameObject());
        world.StepFrames(1);
    }
}

TEST_F(RateManagerTest, FiveStarsBeforeTheFirstTicketAskAgainAndLaunchAfterIt) {
    RateManager* panel = MakePanel();
    world.StepFrames(2);  // the first request is still under way
    panel->OnStarClick(4);
    EXPECT_EQ(review->requests(), 2) << "the pending request gives way to a forced one";
    EXPECT_EQ(review->launches(), 0);
    world.Step(0.6);
    // Exactly one launch after two requests: the request that was given up must not start a second
    // review.
    EXPECT_EQ(review->launches(), 1);
    world.Step(2.0);
    EXPECT_EQ(review->dialogsShown(), 1);
    EXPECT_TRUE(Urls().empty());
}

}  // namespace
}  // namespace tug::Vesk::Rate
