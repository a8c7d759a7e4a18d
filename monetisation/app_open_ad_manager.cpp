/*
 * Keeps at most one app-open ad in hand and shows it on request or when the app comes back from
 * the background. LoadAd fills ad_; ShowAdIfAvailable attaches the handlers, stores the caller's
 * continuation and shows the ad; dismissal or failure drops the ad, runs the continuation and
 * loads the next one. SDK events queue their work on the dispatcher, so the Handle methods run on
 * the main thread, while the capping interval starts directly in the event.
 */
#include "monetisation/app_open_ad_manager.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "monetisation/ad_config.h"
#include "monetisation/ad_settings.h"
#include "sdk/adnetwork/ad_network.h"
#include "sdk/dispatcher/dispatcher.h"

namespace tug {

TUG_COMPONENT(AppOpenAdManager, Component)

AppOpenAdManager::AppOpenAdManager() : ID_TIER_1(AdSettings::OpenAdUnitId()) {}

AppOpenAdManager::~AppOpenAdManager() = default;

void AppOpenAdManager::Awake() {
    if (instance != nullptr && instance != this) {
        // A second copy leaves before ownsInstance_ is set, so its OnDestroy does not clear the
        // pointer to the first.
        Destroy(gameObject());
        return;
    }
    instance = this;
    ownsInstance_ = true;
    DontDestroyOnLoad(gameObject());
    waitForSecondsDiableAOA = 0.1f;
}

void AppOpenAdManager::OnDestroy() {
    if (ownsInstance_ && instance == this) instance = nullptr;
}

void AppOpenAdManager::LoadAd() {
    if (ad_) return;
    Log::Error("------------------------App open ad is loading...");
    Ref<AppOpenAdManager> self = this;
    Ads::network().LoadAppOpenAd(
        ID_TIER_1, ScreenOrientation::Portrait, AdRequest{},
        [self](std::shared_ptr<AppOpenAd> loaded, const std::optional<LoadAdError>& error) {
            if (!self) return;
            if (error || !loaded) {
                Log::Errorf("======Failed to load the ad. (reason: {0})",
                            error ? error->message : std::string("no ad"));
                // At most three attempts in a row, all for the same unit, with no delay.
                if (++self->tierIndex <= kMaxLoadAttempts) {
                    self->LoadAd();
                } else {
                    // tierIndex is 1, 2, 3 over the attempts; the third failure makes it 4, above
                    // kMaxLoadAttempts, so the chain stops and the next LoadAd call counts from 1
                    // again.
                    self->tierIndex = 1;
                }
                return;
            }
            Log::Error("-======App open ad is loaded.");
            self->ad_ = std::move(loaded);
            self->tierIndex = 1;
            actionFullAds = nullptr;
        });
}

void AppOpenAdManager::ShowAdIfAvailable(std::function<void()> actionDone) {
    if (!ad_ || isShowingAd || !doneAOAInterval) {
        // With no ad, an ad already on screen or the interval still running, the caller goes on at
        // once, as no event would come to release it.
        if (actionDone) actionDone();
        return;
    }
    RegisterEventHandlers(*ad_);
    // Stored before Show, because the event handlers take the continuation from here.
    actionFullAds = std::move(actionDone);
    ad_->Show();
}

void AppOpenAdManager::SetAdsInterval() {
    doneAOAInterval = false;
    StartCoroutine(WaitEndAdsInterval());
}

Routine AppOpenAdManager::WaitEndAdsInterval() {
    // Real time keeps the interval independent of a paused or slowed game clock.
    co_await WaitForSecondsRealtime{static_cast<float>(AdConfig::OpenCappingSeconds())};
    doneAOAInterval = true;
}

void AppOpenAdManager::OnApplicationPause(bool paused) {
    if (paused) return;
    if (!ConfigResumeApp || ResumeFromAds || isStart) return;
    ShowAdIfAvailable([] {});
}

// ---- full-screen handlers: their work runs on the main thread through the dispatcher ----

void AppOpenAdManager::RegisterEventHandlers(AppOpenAd& ad) {
    Ref<AppOpenAdManager> self = this;
    auto later = [self](auto work) {
        // self is tested when the work runs, not when it is queued, since the component may be
        // destroyed in between.
        Dispatcher::main().Enqueue([self, work = std::move(work)] {
            if (self) work(*self.get());
        });
    };
    ad.OnAdFullScreenContentOpened.Add(
        [later] { later([](AppOpenAdManager& m) { m.HandleAdDidPresentFullScreenContent(); }); });
    ad.OnAdImpressionRecorded.Add(
        [later] { later([](AppOpenAdManager& m) { m.HandleAdDidRecordImpression(); }); });
    ad.OnAdPaid.Add([later](const AdValue& value) {
        later([v = value.value, c = value.currencyCode](AppOpenAdManager& m) {
            m.HandlePaidEvent(v, c);
        });
    });
    ad.OnAdFullScreenContentClosed.Add([self, later] {
        // The interval starts at once; the rest waits for the dispatcher.
        if (self) self->SetAdsInterval();
        later([](AppOpenAdManager& m) { m.HandleAdDidDismissFullScreenContent(); });
    });
    ad.OnAdFullScreenContentFailed.Add([self, later](const AdError& error) {
        // A failed show starts the interval too, so the next request completes without an ad until
        // it ends.
        if (self) self->SetAdsInterval();
        later([message = error.message](AppOpenAdManager& m) {
            m.HandleAdFailedToPresentFullScreenContent(message);
        });
    });
}

void AppOpenAdManager::RunActionFullAds() {
    if (!actionFullAds) return;
    // Taken out and cleared before the call, so a second event finds nothing to run, and an action
    // that stores a new continuation does not have it wiped afterwards.
    auto action = std::move(actionFullAds);
    actionFullAds = nullptr;
    action();
}

void AppOpenAdManager::HandleAdDidPresentFullScreenContent() {
    Log::Info("Displayed app open ad");
    isShowingAd = true;
}

void AppOpenAdManager::HandleAdDidRecordImpression() {
    Log::Info("Recorded ad impression");
}

void AppOpenAdManager::HandlePaidEvent(long long value, const std::string& currency) {
    // Payment can be reported while the ad is still up; the continuation then runs here and the
    // dismissal finds none left.
    RunActionFullAds();
    Log::Infof("Received paid event. (currency: {0}, value: {1}", currency, value);
}

void AppOpenAdManager::HandleAdDidDismissFullScreenContent() {
    // The ad goes first: a continuation that asks for another ad then completes at once, and
    // LoadAd would return early while ad_ is still set.
    ad_.reset();
    isShowingAd = false;
    RunActionFullAds();
    LoadAd();
}

void AppOpenAdManager::HandleAdFailedToPresentFullScreenContent(const std::string& message) {
    Log::Infof("App open ad failed to present full screen content: {}", message);
    ad_.reset();
    RunActionFullAds();
    LoadAd();
}

}  // namespace tug
