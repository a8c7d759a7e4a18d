/*
 * Runs the collapsible banner of the ad network and trades the banner slot with the mediation
 * banner of AdsManager. LoadBannerAds replaces the current view with a new one, requests an ad,
 * attaches the handlers and shows it; showing starts a countdown, at whose end
 * AdsManager::ShowBanner takes over. A second countdown leads back to LoadBannerAds. Each
 * countdown has one handle, and both are stopped when a view is destroyed through DestroyBanner,
 * so an old timer can't act on a newer banner. With the collapsible banner switched off, requests
 * go straight to the mediation banner.
 */
#include "monetisation/google_mobile_ads_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "monetisation/ad_config.h"
#include "monetisation/ad_consent.h"
#include "monetisation/ad_reports.h"
#include "monetisation/ad_settings.h"
#include "monetisation/ads_manager.h"
#include "sdk/adnetwork/ad_network.h"

namespace tug {

TUG_COMPONENT(GoogleMobileAdsManager, Component)

void GoogleMobileAdsManager::Reflect(TypeBuilder<GoogleMobileAdsManager>& t) {
    t.field("isDebug", &GoogleMobileAdsManager::isDebug)
        .method("LoadBannerAds", &GoogleMobileAdsManager::LoadBannerAds)
        .method("LoadAdMob", &GoogleMobileAdsManager::LoadAdMob)
        .method("DestroyBanner", &GoogleMobileAdsManager::DestroyBanner)
        .method("StopAllCorountineAndHideBanner",
                &GoogleMobileAdsManager::StopAllCorountineAndHideBanner);
}

GoogleMobileAdsManager::GoogleMobileAdsManager()
    : BannerAdUnitId(AdSettings::CollapsibleBannerAdUnitId()) {}

GoogleMobileAdsManager::~GoogleMobileAdsManager() = default;

// A second copy returns before taking ownership, so its later OnDestroy leaves the instance
// pointer of the first copy alone.
void GoogleMobileAdsManager::Awake() {
    if (instance != nullptr && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    ownsInstance_ = true;
    DontDestroyOnLoad(gameObject());
    Ads::network().SetRaiseAdEventsOnMainThread(true);
}

void GoogleMobileAdsManager::OnDestroy() {
    // The handlers come off while the view still exists, because RemoveListener does nothing once
    // the pointer is empty.
    if (bannerViewAd_) {
        RemoveListener();
        bannerViewAd_->Destroy();
        bannerViewAd_.reset();
    }
    if (ownsInstance_ && instance == this) instance = nullptr;
}

void GoogleMobileAdsManager::LoadAdMob() {
    if (isDebug) return;
    Ads::network().Initialize([](const InitializationStatus& status) {
        // Only the adapters' states are looked at.
        for (const auto& [adapter, state] : status.adapterStatusMap) {
            (void)adapter;
            (void)state;
        }
    });
}

void GoogleMobileAdsManager::LoadBannerAds() {
    // With banners off or consent missing, nothing changes: a view already on screen and its
    // countdowns stay as they are.
    if (!AdConfig::BannerOn() || !AdConsent::AllowsAds()) return;
    if (!AdConfig::CollapOn()) {
        if (AdsManager::instance != nullptr) AdsManager::instance->ShowBanner();
        return;
    }
    Log::Error("============================LOAD COLLAP");
    DestroyBanner();
    if (!bannerViewAd_) CreateBannerView();
    // CreateBannerView may leave the pointer empty, and everything below dereferences it.
    if (!bannerViewAd_) return;
    AdRequest request;
    // Asks the network for a collapsible banner whose expanded form is aligned to the bottom,
    // matching the position the view is created with.
    request.extras["collapsible"] = "bottom";
    bannerViewAd_->LoadAd(request);
    RegisterBannerEventHandlers();
    // Does not wait for the load to finish, so the life countdown runs from the request and a
    // failed load still gives up the slot in time.
    ShowBanner();
}

void GoogleMobileAdsManager::CreateBannerView() {
    if (!AdConfig::BannerOn() || !AdConfig::CollapOn()) return;
    if (bannerViewAd_) DestroyBanner();
    Log::Error("======================= CREATE COLLAP");
    AdNetworkService& network = Ads::network();
    const AdSize size =
        network.AnchoredAdaptiveBannerSize(AdSize::kFullWidth, ScreenOrientation::Portrait);
    bannerViewAd_ = network.CreateBannerView(BannerAdUnitId, size, AdPosition::Bottom);
    isBannerShowing = true;
}

void GoogleMobileAdsManager::ShowBanner() {
    if (isDebug || !AdConfig::BannerOn() || !AdConsent::AllowsAds()) return;
    if (AdConfig::CollapOn() && bannerViewAd_) {
        // The mediation banner goes first, so the two banners are not up together.
        if (AdsManager::instance != nullptr) AdsManager::instance->HideBanner();
        Log::Error("======================= SHOW COLLAP");
        bannerViewAd_->Show();
        isBannerShowing = true;
        // Restarts the countdown, so each further call while the view exists gives the banner a
        // full new lifetime.
        SetStartReloadShowMAX(true);
        return;
    }
    Log::Error("=======================CALL SHOW MAX");
    if (AdsManager::instance != nullptr) AdsManager::instance->ShowBanner();
}

// Keeps the view and its handlers and stops no countdown, so a pending change to the mediation
// banner still happens. DestroyBanner is the call that ends the rotation.
void GoogleMobileAdsManager::HideBanner() {
    if (!bannerViewAd_) {
        Log::Warning("GoogleMobileAdsManager.HideBanner: there is no banner view to hide");
        return;
    }
    isBannerShowing = false;
    bannerViewAd_->Hide();
}

void GoogleMobileAdsManager::DestroyBanner() {
    Log::Error("======================= DESTROY BANNER");
    SetStartReloadCollap(false);
    SetStartReloadShowMAX(false);
    if (bannerViewAd_) {
        RemoveListener();
        bannerViewAd_->Destroy();
        bannerViewAd_.reset();
        Log::Error("======================= DESTROY DONE");
    }
}

// The countdowns are stopped even when there is no view, since the reload countdown could
// otherwise create one later.
void GoogleMobileAdsManager::StopAllCorountineAndHideBanner() {
    SetStartReloadShowMAX(false);
    SetStartReloadCollap(false);
    if (bannerViewAd_) DestroyBanner();
}

// ---- countdowns ----

void GoogleMobileAdsManager::SetStartReloadCollap(bool isShow) {
    // Stopping the old routine before starting another keeps at most one reload pending; passing
    // false only cancels.
    if (reloadCountdown_) {
        StopCoroutine(reloadCountdown_);
        reloadCountdown_ = {};
    }
    if (isShow) reloadCountdown_ = StartCoroutine(IStartCountReloadCollap());
}

void GoogleMobileAdsManager::SetStartReloadShowMAX(bool isShow) {
    if (changeCountdown_) {
        StopCoroutine(changeCountdown_);
        changeCountdown_ = {};
    }
    if (isShow) changeCountdown_ = StartCoroutine(IStartCountReloadShowMAX());
}

bool GoogleMobileAdsManager::reloadCountdownRunning() const {
    return reloadCountdown_ && World::Current().routines().IsRunning(reloadCountdown_);
}

bool GoogleMobileAdsManager::changeCountdownRunning() const {
    return changeCountdown_ && World::Current().routines().IsRunning(changeCountdown_);
}

// Turns a configured time into a usable wait and logs a bad value once per run of equal bad
// values. For example, 0 is logged and replaced by the fallback, a second 0 is replaced silently,
// and -1 is logged again. Good values leave the remembered one untouched, so 0, 20, 0 logs once.
float GoogleMobileAdsManager::CountdownSeconds(const char* key, int value, int fallback,
                                               std::optional<int>& reported) {
    if (value >= 1) return static_cast<float>(value);
    // A countdown of no time would hand the slot back and forth every frame.
    if (reported != value) {
        Log::Errorf(
            "Remote config: {} = {} is below one second; the banner rotation uses the "
            "default of {} s",
            key, value, fallback);
        reported = value;
    }
    return static_cast<float>(fallback);
}

Routine GoogleMobileAdsManager::IStartCountReloadShowMAX() {
    Log::Error("======================= CALL CHANGE MAX");
    co_await WaitForSeconds{CountdownSeconds("collap_life_time", AdConfig::CollapLifeSeconds(),
                                             AdConfig::kCollapLifeDefaultSeconds,
                                             reportedCollapLife_)};
    // The handle is dropped before the call, so nothing reached from it can stop the routine that
    // is still running here.
    changeCountdown_ = {};
    if (AdsManager::instance != nullptr) AdsManager::instance->ShowBanner();
}

Routine GoogleMobileAdsManager::IStartCountReloadCollap() {
    Log::Error("======================= CALL RELOAD COLLAP");
    co_await WaitForSeconds{
        CountdownSeconds("time_refresh_banner", AdConfig::RefreshBannerSeconds(),
                         AdConfig::kRefreshBannerDefaultSeconds, reportedRefreshBanner_)};
    // LoadBannerAds reaches DestroyBanner, which stops whatever this handle names; were it still
    // set, the routine would stop itself halfway through the reload.
    reloadCountdown_ = {};
    LoadBannerAds();
}

void GoogleMobileAdsManager::SetAdsInterval() {
    doneAdsInterval = false;
    StartCoroutine(WaitEndAdsInterval());
}

Routine GoogleMobileAdsManager::WaitEndAdsInterval() {
    // Counts real time, so a paused or slowed game does not lengthen the interval.
    co_await WaitForSecondsRealtime{static_cast<float>(AdConfig::InterCappingSeconds())};
    doneAdsInterval = true;
}

// ---- banner events ----

void GoogleMobileAdsManager::RegisterBannerEventHandlers() {
    if (!bannerViewAd_) return;
    // Clearing earlier ids first means a repeated registration on the same view does not handle an
    // event twice.
    RemoveListener();
    // The handlers hold a checked reference rather than a bare pointer, so an event that arrives
    // after this component is gone is ignored.
    Ref<GoogleMobileAdsManager> self = this;
    loadedId_ = bannerViewAd_->OnBannerAdLoaded.Add([self] {
        if (self) self->OnBannerAdLoaded();
    });
    failedId_ = bannerViewAd_->OnBannerAdLoadFailed.Add([self](const LoadAdError& error) {
        if (self) self->OnBannerAdLoadFailed(error.message);
    });
    paidId_ = bannerViewAd_->OnAdPaid.Add([self](const AdValue& value) {
        if (self) self->OnAdPaid(value.value, value.currencyCode);
    });
}

void GoogleMobileAdsManager::RemoveListener() {
    if (!bannerViewAd_) return;
    bannerViewAd_->OnBannerAdLoaded.Remove(loadedId_);
    bannerViewAd_->OnBannerAdLoadFailed.Remove(failedId_);
    bannerViewAd_->OnAdPaid.Remove(paidId_);
    // Zero marks the handlers as not added, so ids from this view are not used on the next one.
    loadedId_ = failedId_ = paidId_ = 0;
}

void GoogleMobileAdsManager::OnBannerAdLoaded() {
    bannerRetryAttempt = 0;
}

void GoogleMobileAdsManager::OnBannerAdLoadFailed(const std::string& message) {
    // Not retried: the change countdown hands the slot to the mediation banner when it ends.
    ++bannerRetryAttempt;
    Log::Infof("Collapsible banner failed to load: {}", message);
}

// The amount is in millionths of the currency unit: 2500 means 0.0025. The report receives a null
// response when there is no view or the view has no response information.
void GoogleMobileAdsManager::OnAdPaid(long long micros, const std::string& currency) {
    AdValue value;
    value.value = micros;
    value.currencyCode = currency;
    std::optional<ResponseInfo> response;
    if (bannerViewAd_) response = bannerViewAd_->GetResponseInfo();
    AdReports::BannerViewRevenue(value, response ? &*response : nullptr, BannerAdUnitId);
}

}  // namespace tug
