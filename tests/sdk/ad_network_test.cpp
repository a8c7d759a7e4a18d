/*
 * Drives the simulated ad network through initialisation, banner, app-open and native ads, and the
 * script lines that control it. Each test asks for an ad, moves the test dispatcher's clock by the
 * latency in the network's settings, and checks which callbacks have run. Callbacks arrive while
 * frames run, not inside the call that caused them, so a check made too early sees nothing. The
 * failure paths are reached by one-shot switches such as FailNext, by forcing the network state,
 * or by skipping the clock.
 */
#include "sdk/adnetwork/ad_network.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/os/os.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/script/script_hooks.h"
#include "tests/sdk/sdk_test_support.h"

namespace tug {
namespace {

// Members are built in this order and destroyed in reverse, so the network goes away while the
// test OS and the dispatcher still exist.
class AdNetworkTest : public ::testing::Test {
  protected:
    ScopedTestOs os;
    ScopedTestDispatcher frames{0.05};
    SimulatedAdNetwork net;
};

TEST_F(AdNetworkTest, InitialiseReportsEveryAdapterReadyOnALaterFrame) {
    std::optional<InitializationStatus> status;
    net.Initialize([&](const InitializationStatus& s) { status = s; });
    // Stops one 0.05 s step short of the configured time, so the next step is the one that must
    // deliver the status.
    frames.Advance(net.settings().initSeconds - 0.05);
    EXPECT_FALSE(status.has_value());
    frames.Advance(0.05);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(net.IsInitialized());
    // An empty map would let the loop below pass without checking anything.
    ASSERT_FALSE(status->adapterStatusMap.empty());
    for (const auto& [name, adapter] : status->adapterStatusMap) {
        EXPECT_EQ(adapter.state, AdapterStatus::State::Ready) << name;
    }
}

TEST_F(AdNetworkTest, AnchoredAdaptiveSizeFollowsTheWidth) {
    struct Case {
        int width;
        ScreenOrientation orientation;
        AdSize expected;
    };
    // The expected heights fit a share of the width held within limits. In portrait 15% of 360 is
    // 54, while 320 would give 48 and is expected as 50, and 1000 would give 150 and is expected
    // as 90. In landscape 7% of 640 is 44.8, expected as 45, and a width of 200 gets 32. The first
    // row also shows kFullWidth resolving to 360.
    for (const Case c : {Case{AdSize::kFullWidth, ScreenOrientation::Portrait, {360, 54}},
                         Case{320, ScreenOrientation::Portrait, {320, 50}},
                         Case{1000, ScreenOrientation::Portrait, {1000, 90}},
                         Case{640, ScreenOrientation::Landscape, {640, 45}},
                         Case{200, ScreenOrientation::Landscape, {200, 32}}}) {
        EXPECT_EQ(net.AnchoredAdaptiveBannerSize(c.width, c.orientation), c.expected) << c.width;
    }
}

// Follows one view through four loads: shown, hidden, refused, and destroyed while loading. The
// counters are never reset, so each expectation is a running total.
TEST_F(AdNetworkTest, ABannerViewLoadsIsPaidOncePerCreativeOnScreenAndDiesWithDestroy) {
    sdktest::TraceRecorder trace;
    auto view = net.CreateBannerView(
        "collap-unit", net.AnchoredAdaptiveBannerSize(AdSize::kFullWidth), AdPosition::Bottom);
    int loaded = 0;
    std::vector<AdValue> paid;
    std::vector<int> failed;
    view->OnBannerAdLoaded.Add([&] { ++loaded; });
    view->OnAdPaid.Add([&](const AdValue& v) { paid.push_back(v); });
    view->OnBannerAdLoadFailed.Add([&](const LoadAdError& e) { failed.push_back(e.code); });
    AdRequest request;
    request.extras["collapsible"] = "bottom";
    view->LoadAd(request);
    // The view is shown before its ad arrives, so the first creative is on screen as soon as it
    // loads, and its payment is expected within the same Advance as the load.
    view->Show();
    frames.Advance(net.settings().banner.latencySeconds - 0.05);
    EXPECT_EQ(loaded, 0);
    frames.Advance(0.05);
    // These two are ASSERTs because the lines below index paid[0], which must exist.
    ASSERT_EQ(loaded, 1);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_GT(paid[0].value, 0);
    EXPECT_EQ(paid[0].currencyCode, "USD");
    EXPECT_EQ(paid[0].precision, AdValuePrecision::Estimated);
    auto response = view->GetResponseInfo();
    // Both levels are checked first, since each is dereferenced below.
    ASSERT_TRUE(response && response->loadedAdapterResponseInfo);
    EXPECT_FALSE(response->mediationAdapterClassName.empty());
    EXPECT_FALSE(response->loadedAdapterResponseInfo->adSourceName.empty());
    EXPECT_EQ(view->size().width, 360);

    frames.Frames(10);
    EXPECT_EQ(paid.size(), 1u);  // one payment per creative

    // Loading while hidden still raises the loaded event, but the payment is held back until Show
    // and one more frame.
    view->Hide();
    view->LoadAd({});
    frames.Advance(net.settings().banner.latencySeconds);
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(paid.size(), 1u);  // hidden: no impression
    view->Show();
    frames.Frame();
    EXPECT_EQ(paid.size(), 2u);

    // The switch covers just the next banner load. The refused load adds its code to failed and
    // leaves loaded at 2.
    net.FailNext(AdNetworkFormat::Banner, "Nothing to show");
    view->LoadAd({});
    frames.Advance(net.settings().banner.latencySeconds);
    EXPECT_EQ(failed, (std::vector<int>{AdNetworkErrors::kNoFill}));

    // Destroy comes while the load is still pending. Waiting out the full latency shows that the
    // result is dropped, so loaded stays at 2.
    view->LoadAd({});
    view->Destroy();
    frames.Advance(net.settings().banner.latencySeconds);
    EXPECT_EQ(loaded, 2);
    // The test still holds its pointer to the view, so the count falls because of Destroy and not
    // because the object was released.
    EXPECT_EQ(net.bannerViews(), 0);
    // The capture starts just before the late Show, which must log one warning and otherwise do
    // nothing harmful to the test.
    LogCapture log;
    view->Show();
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "destroyed banner view"), 1);
    EXPECT_FALSE(trace.OfKind("ad").empty());
    EXPECT_EQ(trace.OfKind("ad")[0]["sdk"], "adnetwork");
}

TEST_F(AdNetworkTest, AnAppOpenAdOpensIsPaidThenClosesAndServesOneShow) {
    std::shared_ptr<AppOpenAd> ad;
    std::optional<LoadAdError> loadError;
    net.LoadAppOpenAd("aoa-unit", ScreenOrientation::Portrait, {},
                      [&](std::shared_ptr<AppOpenAd> a, const std::optional<LoadAdError>& e) {
                          // The callback receives the ad and an optional error. Both are kept, so
                          // a success can be checked for a non-null ad and an empty error.
                          ad = std::move(a);
                          loadError = e;
                      });
    frames.Advance(net.settings().appOpen.latencySeconds);
    ASSERT_NE(ad, nullptr);
    EXPECT_FALSE(loadError.has_value());
    EXPECT_TRUE(ad->CanShowAd());

    // All handlers append to one list, so the list records the order of events as well as their
    // number.
    std::vector<std::string> seen;
    ad->OnAdFullScreenContentOpened.Add([&] { seen.push_back("opened"); });
    ad->OnAdImpressionRecorded.Add([&] { seen.push_back("impression"); });
    ad->OnAdPaid.Add([&](const AdValue& v) { seen.push_back("paid " + v.currencyCode); });
    ad->OnAdFullScreenContentClosed.Add([&] { seen.push_back("closed"); });
    ad->OnAdFullScreenContentFailed.Add(
        [&](const AdError& e) { seen.push_back("failed " + std::to_string(e.code)); });
    // With no auto-close time the ad stays up until CloseShowing is called. The 30 seconds below
    // confirm that it does not close by itself.
    net.settings().autoCloseSeconds.reset();
    ad->Show();
    // Show raises nothing directly. The first frame brings opened and impression, and the second
    // brings the payment.
    EXPECT_TRUE(seen.empty());
    frames.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "impression"}));
    frames.Frame();
    EXPECT_EQ(seen.back(), "paid USD");
    frames.Advance(30.0);
    EXPECT_TRUE(net.appOpenShowing());  // waits for the script
    ASSERT_TRUE(net.CloseShowing());
    frames.Frame();
    EXPECT_EQ(seen.back(), "closed");
    EXPECT_FALSE(net.appOpenShowing());

    // The ad object has already served its one show, so a second Show ends in the failed event
    // with kAdReused.
    ad->Show();
    frames.Frame();
    EXPECT_EQ(seen.back(), "failed " + std::to_string(AdNetworkErrors::kAdReused));
}

TEST_F(AdNetworkTest, AppOpenFailuresLoadShowAndExpiry) {
    // Loads one ad and returns it with its error. The callback writes to locals by reference, so
    // it has to run inside the Advance below, before the lambda returns.
    auto load = [&] {
        std::shared_ptr<AppOpenAd> ad;
        std::optional<LoadAdError> error;
        net.LoadAppOpenAd("aoa-unit", ScreenOrientation::Portrait, {},
                          [&](std::shared_ptr<AppOpenAd> a, const std::optional<LoadAdError>& e) {
                              ad = std::move(a);
                              error = e;
                          });
        frames.Advance(net.settings().appOpen.latencySeconds);
        return std::make_pair(ad, error);
    };
    // Returns the code of a failed show, or an empty optional if no failure arrived within one
    // frame. An empty result never equals a code, so the comparisons below would then fail.
    auto failedShow = [&](AppOpenAd& ad) {
        std::optional<int> code;
        ad.OnAdFullScreenContentFailed.Add([&](const AdError& e) { code = e.code; });
        ad.Show();
        frames.Frame();
        return code;
    };

    net.FailNext(AdNetworkFormat::AppOpen);
    auto [none, error] = load();
    EXPECT_EQ(none, nullptr);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, AdNetworkErrors::kNoFill);

    // Forcing the state offline makes the load itself fail. Passing nullopt afterwards lifts the
    // override so the later loads can succeed.
    os.network().ForceState(false);
    EXPECT_EQ(load().second->code, AdNetworkErrors::kNetwork);
    os.network().ForceState(std::nullopt);

    net.FailNextShow();
    // The pair returned by load() lives until the end of the full expression, which keeps the ad
    // alive throughout failedShow. The load in between does not use up the show failure.
    EXPECT_EQ(failedShow(*load().first), AdNetworkErrors::kShowFailed);

    auto old = load().first;
    // Skipping by appOpenExpirySeconds after the load is already enough for expiry. CanShowAd
    // reports it in advance, and Show reports it as an error.
    frames.clock().Skip(net.settings().appOpenExpirySeconds);
    EXPECT_FALSE(old->CanShowAd());
    EXPECT_EQ(failedShow(*old), AdNetworkErrors::kAdExpired);

    // Both ads are loaded before either is shown, so the second can fail only because the first
    // has taken the screen.
    auto first = load().first;
    auto second = load().first;
    first->Show();
    EXPECT_EQ(failedShow(*second), AdNetworkErrors::kAlreadyShowing);
}

TEST_F(AdNetworkTest, NativeAdsCarryTheirAssetsAndPayWhenTheFirstAssetIsRegistered) {
    auto loader = net.CreateNativeAdLoader("native-unit");
    std::shared_ptr<NativeAd> ad;
    std::vector<std::string> seen;
    loader->OnNativeAdLoaded.Add([&](const std::shared_ptr<NativeAd>& a) { ad = a; });
    loader->OnAdFailedToLoad.Add(
        [&](const LoadAdError& e) { seen.push_back("failed " + e.message); });
    loader->OnNativeAdImpression.Add([&] { seen.push_back("impression"); });
    loader->OnNativeAdClicked.Add([&] { seen.push_back("clicked"); });
    loader->OnNativeAdOpening.Add([&] { seen.push_back("opening"); });
    loader->OnNativeAdClosed.Add([&] { seen.push_back("closed"); });

    // The text given here comes back as the message of the load error, which the handler above
    // records.
    net.FailNext(AdNetworkFormat::Native, "Try later");
    loader->LoadAd({});
    frames.Advance(net.settings().native.latencySeconds);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed Try later"}));
    loader->LoadAd({});
    frames.Advance(net.settings().native.latencySeconds);
    ASSERT_NE(ad, nullptr);
    EXPECT_FALSE(ad->GetHeadlineText().empty());
    EXPECT_FALSE(ad->GetAdvertiserText().empty());
    EXPECT_EQ(ad->GetCallToActionText(), "Install");
    EXPECT_TRUE(ad->GetIconTexture().valid());
    EXPECT_TRUE(ad->GetAdChoicesLogoTexture().valid());

    std::vector<long long> paid;
    ad->OnPaidEvent.Add([&](const AdValue& v) { paid.push_back(v.value); });
    // A null object is refused with false and does not count as a registered asset.
    EXPECT_FALSE(ad->RegisterIconImageGameObject(nullptr));
    auto* fakeObject = reinterpret_cast<GameObject*>(&paid);  // only its identity is kept
    EXPECT_TRUE(ad->RegisterIconImageGameObject(fakeObject));
    // A second asset is registered before the frame runs, and still there is one payment and one
    // impression.
    EXPECT_TRUE(ad->RegisterHeadlineTextGameObject(fakeObject));
    frames.Frame();
    EXPECT_EQ(paid.size(), 1u);
    EXPECT_EQ(seen.back(), "impression");

    // A click raises clicked and then opening, as if the player had left for the advertiser.
    // CloseShowing ends that visit and raises closed.
    EXPECT_TRUE(net.Click(AdNetworkFormat::Native));
    frames.Frame();
    EXPECT_TRUE(net.CloseShowing());
    frames.Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"failed Try later", "impression", "clicked",
                                              "opening", "closed"}));

    // A loader destroyed before its ad arrives hears nothing.
    auto gone = net.CreateNativeAdLoader("native-unit");
    bool heard = false;
    gone->OnNativeAdLoaded.Add([&](const std::shared_ptr<NativeAd>&) { heard = true; });
    gone->LoadAd({});
    gone.reset();
    frames.Advance(net.settings().native.latencySeconds);
    EXPECT_FALSE(heard);
}

TEST_F(AdNetworkTest, TheSameSeedGivesTheSameSourcesAndValues) {
    // Writes a run as text: a paid banner adds its source and value, a failed load adds an x. Each
    // run builds its own network, so the seed is what differs between runs.
    auto run = [&](std::uint64_t seed) {
        SimulatedAdNetwork n;
        n.Reseed(seed);
        n.settings().banner.fillRate = 0.6;
        auto view = n.CreateBannerView("u", AdSize::Banner(), AdPosition::Bottom);
        std::string out;
        view->OnAdPaid.Add([&](const AdValue& v) {
            out += view->GetResponseInfo()->loadedAdapterResponseInfo->adSourceName + " " +
                   std::to_string(v.value) + ",";
        });
        view->OnBannerAdLoadFailed.Add([&](const LoadAdError&) { out += "x,"; });
        for (int i = 0; i < 15; ++i) {
            view->LoadAd({});
            // Runs one step past the latency, so each load is settled before the next one starts.
            frames.Advance(n.settings().banner.latencySeconds + 0.05);
        }
        return out;
    };
    const std::string first = run(5);
    EXPECT_EQ(first, run(5));
    EXPECT_NE(first, run(6));
}

TEST_F(AdNetworkTest, ScriptLinesSteerTheStandIn) {
    // The network is global here, so the previous one is kept and put back on the last line. The
    // test uses EXPECT checks throughout, so a failed check does not skip that line.
    auto previous = Ads::InstallNetwork(std::make_unique<SimulatedAdNetwork>());
    Ads::RegisterNetworkScript();
    auto* s = Ads::simulatedNetwork();
    std::string error;
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"adnet", "fill-rate", "0.25", "native"},
          {"adnet", "latency", "2"},
          {"adnet", "fail-next", "app-open"},
          {"adnet", "fill-next", "banner", "3"},
          {"adnet", "fail-show", "app-open"},
          {"adnet", "auto-close", "1.5"},
          {"adnet", "click", "banner"},
          {"adnet", "close"}}) {
        EXPECT_TRUE(SdkScript::Run(line, error)) << error;
    }
    // A format at the end of fill-rate limits it to that format, so native drops to 0.25 and
    // banner stays at 1.0. The latency line names no format and reaches app-open.
    EXPECT_EQ(s->settings().native.fillRate, 0.25);
    EXPECT_EQ(s->settings().banner.fillRate, 1.0);
    EXPECT_EQ(s->settings().appOpen.latencySeconds, 2.0);
    EXPECT_EQ(s->settings().autoCloseSeconds, 1.5);
    // Each line breaks one rule: a show failure for a banner, an unknown format, a negative
    // latency and an unknown command.
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"adnet", "fail-show", "banner"},
          {"adnet", "fill-next", "video"},
          {"adnet", "latency", "-1"},
          {"adnet", "explode"}}) {
        EXPECT_FALSE(SdkScript::Run(line, error)) << line[1];
    }
    Ads::InstallNetwork(std::move(previous));
}

}  // namespace
}  // namespace tug
