/*
 * Drives the simulated ad service frame by frame and compares what it reports with exact lines of
 * text. A test calls the service, advances the test dispatcher by the service's own configured
 * delays, and then reads what EventLog has collected from the event handlers. Events arrive on a
 * later frame than the call that causes them, so a frame must pass between an action and its
 * check. The fixture hands over an initialised service with an empty log, while tests of start-up,
 * seeding and script lines build their own. Delays are read from the settings, so most checks hold
 * if a default changes.
 */
#include "sdk/mediation/mediation.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/os/os.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/script/script_hooks.h"
#include "tests/sdk/sdk_test_support.h"

namespace tug {
namespace {

const std::string kInter = "0123456789abcdef";
const std::string kRewarded = "fedcba9876543210";
const std::string kBanner = "00112233445566aa";

// Records every event of the service as one line of text.
struct EventLog {
    // The handlers capture this and stay subscribed, so the log must stay at one address for as
    // long as the service can raise events.
    explicit EventLog(MediationService& ads) {
        // Serves the events whose handlers take a unit and an ad info. Failures and rewards pass
        // other arguments, so they are subscribed separately below.
        auto hook = [this](std::string prefix, AdUnitEvent& event) {
            event.Add([this, prefix](const std::string& unit, const MediationAdInfo& info) {
                // The placement is empty for a load, which leaves a trailing space: "inter.loaded
                // 0123456789abcdef ". Expected lines in the tests must include that space.
                lines.push_back(std::string(prefix) + " " + unit + " " + info.placement);
                // Only handlers added through hook update this; a failure or a reward leaves the
                // info of the event before it.
                last = info;
            });
        };
        for (auto [name, events] :
             {std::pair<const char*, FullscreenAdEvents*>{"inter", &ads.interstitial},
              {"rewarded", &ads.rewarded}}) {
            // Made a std::string because name is a plain character pointer, which cannot be joined
            // to ".loaded" with +. The failure handlers keep their own copy, as this one ends with
            // the loop pass.
            const std::string n = name;
            hook(n + ".loaded", events->OnAdLoaded);
            hook(n + ".displayed", events->OnAdDisplayed);
            hook(n + ".clicked", events->OnAdClicked);
            hook(n + ".hidden", events->OnAdHidden);
            hook(n + ".paid", events->OnAdRevenuePaid);
            events->OnAdLoadFailed.Add(
                [this, n](const std::string& unit, const MediationErrorInfo& e) {
                    lines.push_back(n + ".loadFailed " + unit + " " + std::to_string(e.code));
                });
            events->OnAdDisplayFailed.Add([this, n](const std::string& unit,
                                                    const MediationErrorInfo& e,
                                                    const MediationAdInfo&) {
                lines.push_back(n + ".displayFailed " + unit + " " + std::to_string(e.code));
            });
        }
        ads.rewarded.OnAdReceivedReward.Add(
            [this](const std::string& unit, const MediationReward& r, const MediationAdInfo&) {
                lines.push_back("rewarded.reward " + unit + " " + r.label);
            });
        // Ad views are recorded for loads, payments and load failures only, so a count of lines in
        // a banner test covers just these.
        for (auto [name, events] :
             {std::pair<const char*, AdViewEvents*>{"banner", &ads.banner}, {"mrec", &ads.mrec}}) {
            const std::string n = name;
            hook(n + ".loaded", events->OnAdLoaded);
            hook(n + ".paid", events->OnAdRevenuePaid);
            events->OnAdLoadFailed.Add(
                [this, n](const std::string& unit, const MediationErrorInfo& e) {
                    lines.push_back(n + ".loadFailed " + unit + " " + std::to_string(e.code));
                });
        }
    }
    std::vector<std::string> lines;
    MediationAdInfo last;
};

class MediationTest : public ::testing::Test {
  protected:
    // Runs after the members are built, so the log is already subscribed during start-up. Clearing
    // it last lets tests compare the whole list of lines from their first action.
    MediationTest() {
        ads.SetSdkKey("test-key");
        ads.InitializeSdk();
        frames.Advance(ads.settings().initSeconds);
        events.lines.clear();
    }

    // The order of these members matters: the test system and dispatcher are in place before the
    // service is built, and the log needs the service to subscribe to. Destruction runs the other
    // way round.
    ScopedTestOs os;
    ScopedTestDispatcher frames{0.05};
    SimulatedMediation ads;
    EventLog events{ads};
};

TEST(MediationInitTest, InitialisesAfterADelayAndNeedsAKey) {
    ScopedTestDispatcher frames(0.1);
    // Both passes must report back: a missing key gives a result with the success flag false, not
    // silence.
    for (bool withKey : {false, true}) {
        SimulatedMediation ads;
        if (withKey) ads.SetSdkKey("key");
        std::optional<MediationConfiguration> fromCallback, fromEvent;
        ads.OnSdkInitialized.Add([&](const MediationConfiguration& c) { fromEvent = c; });
        LogCapture log;
        ads.InitializeSdk([&](const MediationConfiguration& c) { fromCallback = c; });
        // Stops one 0.1 s frame short of the delay, so the next advance is the one that must
        // deliver the result.
        frames.Advance(ads.settings().initSeconds - 0.1);
        EXPECT_FALSE(fromCallback.has_value());
        frames.Advance(0.1);
        // Asserted, not expected, because the lines below dereference both optionals.
        ASSERT_TRUE(fromCallback.has_value() && fromEvent.has_value());
        EXPECT_EQ(fromCallback->isSuccessfullyInitialized, withKey);
        EXPECT_EQ(ads.IsInitialized(), withKey);
        EXPECT_EQ(fromEvent->countryCode, "US");
        EXPECT_EQ(log.CountContaining(LogLevel::Error, "no SDK key"), withKey ? 0 : 1);
    }
}

TEST_F(MediationTest, AnInterstitialLoadsShowsPaysAndCloses) {
    sdktest::TraceRecorder trace;
    ads.LoadInterstitial(kInter);
    // One 0.05 s frame before the latency is up the ad must still be missing; the following frame
    // completes the load.
    frames.Advance(ads.settings().interstitial.latencySeconds - 0.05);
    EXPECT_FALSE(ads.IsInterstitialReady(kInter));
    frames.Advance(0.05);
    ASSERT_TRUE(ads.IsInterstitialReady(kInter));

    ads.ShowInterstitial(kInter, "hide_pause");
    // The ad stops being ready, and the screen counts as taken, within the Show call itself; only
    // the events wait for the next frame.
    EXPECT_FALSE(ads.IsInterstitialReady(kInter));
    EXPECT_TRUE(ads.fullscreenShowing());
    EXPECT_EQ(events.lines.size(), 1u);  // nothing inside the Show call
    frames.Frame();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"inter.loaded " + kInter + " ",
                                                      "inter.displayed " + kInter + " hide_pause",
                                                      "inter.paid " + kInter + " hide_pause"}));
    EXPECT_EQ(events.last.adFormat, "INTER");
    EXPECT_EQ(events.last.adUnitIdentifier, kInter);
    EXPECT_FALSE(events.last.networkName.empty());
    // Revenue lies in a half-open range: the minimum can occur, the maximum cannot.
    EXPECT_GE(events.last.revenue, ads.settings().interstitial.minRevenue);
    EXPECT_LT(events.last.revenue, ads.settings().interstitial.maxRevenue);

    // The automatic close time is optional and is dereferenced here, so this test relies on the
    // default settings having one.
    frames.Advance(*ads.settings().autoCloseSeconds);
    EXPECT_EQ(events.lines.back(), "inter.hidden " + kInter + " hide_pause");
    EXPECT_FALSE(ads.fullscreenShowing());

    std::vector<std::string> traced;
    for (const auto& f : trace.OfKind("ad")) traced.push_back(f["event"]);
    EXPECT_EQ(traced, (std::vector<std::string>{"request", "loaded", "show", "revenue", "close"}));
    // Index 2 is the "show" entry of the five checked above.
    EXPECT_EQ(trace.OfKind("ad")[2]["placement"], "hide_pause");
    EXPECT_EQ(trace.OfKind("ad")[2]["format"], "interstitial");
}

TEST_F(MediationTest, RewardedAdsGrantOrWithholdTheRewardBeforeClosing) {
    struct Case {
        bool grant;
        bool closeEarly;
        bool rewarded;
    };
    // The reward follows the grant switch alone. Closing after 0.5 s with the grant on still pays
    // it, and waiting past the reward time with the grant off does not.
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, true},
                         Case{false, true, false}}) {
        SCOPED_TRACE(std::string(c.grant ? "grant" : "withhold") + (c.closeEarly ? " early" : ""));
        events.lines.clear();
        ads.SetRewardGranted(c.grant);
        // Without an automatic close the ad stays up until CloseShowing, so the test decides the
        // moment in all four cases.
        ads.settings().autoCloseSeconds.reset();
        ads.LoadRewardedAd(kRewarded);
        frames.Advance(ads.settings().rewarded.latencySeconds);
        ASSERT_TRUE(ads.IsRewardedAdReady(kRewarded));
        ads.ShowRewardedAd(kRewarded, "skip");
        frames.Advance(c.closeEarly ? 0.5 : ads.settings().rewardSeconds + 0.1);
        ASSERT_TRUE(ads.CloseShowing());
        frames.Frame();
        // Guards back() and the index size() - 2 below; an empty list would make both invalid.
        ASSERT_GE(events.lines.size(), 2u);
        EXPECT_EQ(events.lines.back(), "rewarded.hidden " + kRewarded + " skip");
        const bool got =
            std::find(events.lines.begin(), events.lines.end(),
                      "rewarded.reward " + kRewarded + " reward") != events.lines.end();
        EXPECT_EQ(got, c.rewarded);
        if (got) {
            // The reward must be the line just before "hidden", so a game can act on the close
            // knowing whether the reward was earned.
            EXPECT_EQ(events.lines[events.lines.size() - 2],
                      "rewarded.reward " + kRewarded + " reward");
        }
    }
}

TEST_F(MediationTest, LoadAndDisplayFailuresCarryTheirCodes) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int code;
    };
    // The scripted failure is used up by one load, whereas the fill rate and the forced network
    // state last until they are put back at the end of the loop.
    const Case cases[] = {
        {"scripted", [&] { ads.FailNext(MediationFormat::Interstitial); },
         MediationErrors::kNoFill},
        {"fill rate 0", [&] { ads.settings().interstitial.fillRate = 0.0; },
         MediationErrors::kNoFill},
        {"no network", [&] { os.network().ForceState(false); }, MediationErrors::kNoNetwork},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.lines.clear();
        c.arrange();
        ads.LoadInterstitial(kInter);
        frames.Advance(ads.settings().interstitial.latencySeconds);
        EXPECT_EQ(events.lines, (std::vector<std::string>{"inter.loadFailed " + kInter + " " +
                                                          std::to_string(c.code)}));
        EXPECT_FALSE(ads.IsInterstitialReady(kInter));
        // Undoes what a case may have arranged, so that the next one fails for its own reason. An
        // empty state lifts the forced network setting.
        ads.settings().interstitial.fillRate = 1.0;
        os.network().ForceState(std::nullopt);
    }

    // Display failures: not ready, scripted failure (the ad is used up), another ad on screen.
    events.lines.clear();
    // No load has succeeded so far, so this show must fail as not ready.
    ads.ShowInterstitial(kInter, "p");
    frames.Frame();
    ads.FillNext(MediationFormat::Interstitial);
    ads.LoadInterstitial(kInter);
    frames.Advance(ads.settings().interstitial.latencySeconds);
    // Scripts one failing show. The ad was loaded, yet it is no longer ready afterwards, which is
    // why another load follows.
    ads.FailNextShow(MediationFormat::Interstitial);
    ads.ShowInterstitial(kInter, "p");
    frames.Frame();
    EXPECT_FALSE(ads.IsInterstitialReady(kInter));
    ads.LoadInterstitial(kInter);
    ads.LoadRewardedAd(kRewarded);
    // Waits for both loads at once. The expected list has the interstitial arriving first, so its
    // latency must not exceed the rewarded one.
    frames.Advance(ads.settings().rewarded.latencySeconds);
    ads.ShowRewardedAd(kRewarded, "skip");
    // No frame passes between the two shows: the second is refused because the first call has
    // already taken the screen, before its "displayed" event is out.
    ads.ShowInterstitial(kInter, "p");
    frames.Frame();
    const std::vector<std::string> expected = {
        "inter.displayFailed " + kInter + " " + std::to_string(MediationErrors::kAdNotReady),
        "inter.loaded " + kInter + " ",
        "inter.displayFailed " + kInter + " " + std::to_string(MediationErrors::kDisplayFailed),
        "inter.loaded " + kInter + " ",
        "rewarded.loaded " + kRewarded + " ",
        "rewarded.displayed " + kRewarded + " skip",
        "rewarded.paid " + kRewarded + " skip",
        "inter.displayFailed " + kInter + " " + std::to_string(MediationErrors::kAdAlreadyShowing),
    };
    // Events come in the order of the calls that caused them.
    EXPECT_EQ(events.lines, expected);
    EXPECT_TRUE(ads.IsInterstitialReady(kInter));  // a refused show keeps the ad
}

TEST_F(MediationTest, ALoadBeforeInitialisationFailsOnTheNextFrame) {
    // A second service without a key or initialisation, sharing the fixture's dispatcher but
    // reporting to its own log.
    SimulatedMediation fresh;
    EventLog log(fresh);
    fresh.LoadInterstitial(kInter);
    // One frame is enough: the refusal does not wait for the load latency.
    frames.Frame();
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"inter.loadFailed " + kInter + " " +
                                        std::to_string(MediationErrors::kNotInitialized)}));
}

TEST_F(MediationTest, TheSameSeedGivesTheSameFillsNetworksAndRevenue) {
    // Plays 20 loads on a new service and returns the results as text, so that two runs can be
    // compared with a single string check.
    auto run = [&](std::uint64_t seed) {
        SimulatedMediation a;
        a.Reseed(seed);
        a.SetSdkKey("k");
        a.InitializeSdk();
        frames.Advance(a.settings().initSeconds);
        a.settings().interstitial.fillRate = 0.5;
        std::string outcome;
        a.interstitial.OnAdLoaded.Add([&](const std::string&, const MediationAdInfo& i) {
            // Adds one character of the network name and the revenue to six decimals, so a change
            // in either makes the strings differ. A name shorter than four characters would make
            // substr throw.
            outcome += i.networkName.substr(4, 1) + std::to_string(i.revenue) + ",";
            // Shown from inside the load handler, which uses the ad up before the next round loads
            // another.
            a.ShowInterstitial(kInter, "");
        });
        a.interstitial.OnAdLoadFailed.Add(
            [&](const std::string&, const MediationErrorInfo&) { outcome += "x,"; });
        for (int i = 0; i < 20; ++i) {
            a.LoadInterstitial(kInter);
            frames.Advance(a.settings().interstitial.latencySeconds + 0.1);
            // The result is ignored because a failed load leaves nothing to close. After a fill,
            // the screen must be free before the next show.
            a.CloseShowing();
            frames.Frame();
        }
        return outcome;
    };
    const std::string first = run(11);
    EXPECT_EQ(first, run(11));
    EXPECT_NE(first, run(12));
    // Makes sure that failed loads are part of what was compared; with fills alone the fill
    // decisions would go untested.
    EXPECT_NE(first.find('x'), std::string::npos);
}

TEST_F(MediationTest, BannersLoadWhenCreatedPayOnScreenAndRefreshWhileShown) {
    // Creating the banner starts its load but does not show it, so the loaded event comes while
    // the view is still invisible.
    ads.CreateBanner(kBanner, AdViewPosition::BottomCenter);
    ads.SetBannerExtraParameter(kBanner, "adaptive_banner", "false");
    ads.SetBannerBackgroundColor(kBanner, Color{0, 0, 0, 1});
    ads.SetBannerWidth(kBanner, 1080.0f);
    frames.Advance(ads.settings().banner.latencySeconds);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"banner.loaded " + kBanner + " "}));
    // The pointer is read again after the refresh and the hide, but must not be used once the
    // banner has been destroyed.
    const auto* view = ads.adView(MediationFormat::Banner, kBanner);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->extras.at("adaptive_banner"), "false");
    EXPECT_EQ(view->width, 1080.0f);
    EXPECT_FALSE(view->visible);

    ads.ShowBanner(kBanner);
    frames.Frame();
    // Payment comes with being on screen, not with loading.
    EXPECT_EQ(events.lines.back(), "banner.paid " + kBanner + " ");
    // The refresh wait plus the latency of the reload brings the second load, which is paid at
    // once as the banner is visible.
    frames.Advance(ads.settings().refreshSeconds + ads.settings().banner.latencySeconds);
    EXPECT_EQ(view->loads, 2);
    EXPECT_EQ(events.lines.size(), 4u);  // loaded, paid, loaded, paid

    ads.HideBanner(kBanner);
    // Two full refresh periods, so a reload that was merely late would show up too.
    frames.Advance(ads.settings().refreshSeconds * 2);
    EXPECT_EQ(view->loads, 2);  // no reload while hidden
    ads.DestroyBanner(kBanner);
    EXPECT_EQ(ads.adView(MediationFormat::Banner, kBanner), nullptr);
    frames.Advance(ads.settings().refreshSeconds);
    EXPECT_EQ(events.lines.size(), 4u);

    LogCapture log;
    // Showing a destroyed banner only logs a warning, the same as for one that never existed.
    ads.ShowBanner(kBanner);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "was not created"), 1);

    // Must precede the creation, since that starts the load which is meant to fail.
    ads.FailNext(MediationFormat::MRec);
    ads.CreateMRec("mrec-unit", AdViewPosition::BottomCenter);
    ads.UpdateMRecPosition("mrec-unit", AdViewPosition::Centered);
    frames.Advance(ads.settings().mrec.latencySeconds);
    EXPECT_EQ(events.lines.back(),
              "mrec.loadFailed mrec-unit " + std::to_string(MediationErrors::kNoFill));
    // The view exists and keeps its new position although its load failed.
    EXPECT_EQ(ads.adView(MediationFormat::MRec, "mrec-unit")->position, AdViewPosition::Centered);
}

TEST_F(MediationTest, ACreativeShownAgainIsNotPaidAgainButEachNewCreativeIsPaidOnce) {
    for (MediationFormat format : {MediationFormat::Banner, MediationFormat::MRec}) {
        SCOPED_TRACE(MediationFormatName(format));
        const bool isBanner = format == MediationFormat::Banner;
        const std::string unit = std::string("unit-") + MediationFormatName(format);
        std::vector<std::string> paid;  // creative identifiers, in order
        AdViewEvents& e = isBanner ? ads.banner : ads.mrec;
        // The identifier is kept for the removal at the end of the pass: the handler refers to
        // paid, which ends with the pass, while the service lives on.
        const std::uint64_t id =
            e.OnAdRevenuePaid.Add([&](const std::string&, const MediationAdInfo& info) {
                paid.push_back(info.creativeIdentifier);
            });
        auto show = [&](bool visible) {
            if (isBanner && visible) ads.ShowBanner(unit);
            if (isBanner && !visible) ads.HideBanner(unit);
            if (!isBanner && visible) ads.ShowMRec(unit);
            if (!isBanner && !visible) ads.HideMRec(unit);
            // Lets a frame pass after each change, so that a payment it causes is in the list
            // before the next step.
            frames.Frame();
        };
        if (isBanner) {
            ads.CreateBanner(unit, AdViewPosition::BottomCenter);
        } else {
            ads.CreateMRec(unit, AdViewPosition::BottomCenter);
        }
        frames.Advance(ads.settings(format).latencySeconds);
        EXPECT_TRUE(paid.empty()) << "not paid before it is on screen";
        for (int round = 0; round < 3; ++round) {
            show(true);
            show(false);
        }
        ASSERT_EQ(paid.size(), 1u) << "one creative, shown three times";
        // A reload while shown brings a new creative, which is paid once too.
        show(true);
        // Long enough for one reload while visible. The hide and show that follow must add no
        // third payment.
        frames.Advance(ads.settings().refreshSeconds + ads.settings(format).latencySeconds);
        show(false);
        show(true);
        // Asserted before both elements are read by index.
        ASSERT_EQ(paid.size(), 2u);
        EXPECT_NE(paid[0], paid[1]);
        e.OnAdRevenuePaid.Remove(id);
    }
}

TEST_F(MediationTest, ScriptLinesSteerTheStandIn) {
    // Replaces the service shared by the whole program, so the previous one is kept and put back
    // at the end.
    auto previous = Ads::InstallMediation(std::make_unique<SimulatedMediation>());
    Ads::RegisterMediationScript();
    // A borrowed pointer to the installed service; it is last used before the previous one is put
    // back.
    auto* s = Ads::simulatedMediation();
    std::string error;
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"ads", "fill-rate", "0.5"},
          {"ads", "latency", "1.5", "rewarded"},
          {"ads", "fill-next", "interstitial", "2"},
          {"ads", "fail-next", "rewarded", "Timed", "out"},
          {"ads", "fail-show", "interstitial"},
          {"ads", "reward", "withhold"},
          {"ads", "auto-close", "off"},
          {"ads", "close"}}) {
        // Closing with no ad on screen is accepted as well, as the last line shows.
        EXPECT_TRUE(SdkScript::Run(line, error)) << error;
    }
    // A fill rate given without a format reaches the interstitial and MREC settings alike, while
    // the latency named for rewarded leaves the interstitial at 1.0.
    EXPECT_EQ(s->settings().interstitial.fillRate, 0.5);
    EXPECT_EQ(s->settings().mrec.fillRate, 0.5);
    EXPECT_EQ(s->settings().rewarded.latencySeconds, 1.5);
    EXPECT_EQ(s->settings().interstitial.latencySeconds, 1.0);
    EXPECT_FALSE(s->settings().autoCloseSeconds.has_value());
    // One bad line of each kind: a rate above 1, an unknown format, an unknown reward word and an
    // unknown command. They must be refused by the return value.
    for (const std::vector<std::string>& line : {std::vector<std::string>{"ads", "fill-rate", "2"},
                                                 {"ads", "fill-next", "video"},
                                                 {"ads", "reward", "maybe"},
                                                 {"ads", "dance"}}) {
        EXPECT_FALSE(SdkScript::Run(line, error)) << line[1];
    }
    Ads::InstallMediation(std::move(previous));
}

}  // namespace
}  // namespace tug
