/*
 * Runs the mediation SDK's interstitials, rewarded ads, banner and medium rectangle. LoadAdsMAX
 * listens for the SDK's start, and that event sets up the formats; each set-up registers handlers
 * that reload, back off after failures and report. A fullscreen show call parks the caller's
 * action in a member, and a later SDK event or a closing interstitial takes it out and runs or
 * drops it. Both fullscreen formats restart the same interstitial interval. The banner and the
 * rectangle each keep a wanted-on-screen flag, so a show asked for before the view exists is
 * carried out when it is made.
 */
#include "monetisation/ads_manager.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/os/os.h"
#include "engine/platform/screen.h"
#include "engine/storage/preference_store.h"
#include "engine/time/time.h"
#include "monetisation/ad_config.h"
#include "monetisation/ad_consent.h"
#include "monetisation/ad_reports.h"
#include "monetisation/ad_settings.h"
#include "monetisation/app_open_ad_manager.h"
#include "monetisation/google_mobile_ads_manager.h"
#include "sdk/mediation/mediation.h"

namespace tug {
namespace {

/// One placement request as the manager saw it: which format, where, and what came of it.
void TraceCall(const char* format, const std::string& placement, const char* result) {
    if (!Trace::enabled()) return;
    Trace::Emit("ad_call", {{"format", format}, {"placement", placement}, {"result", result}});
}

/// An interstitial request's completion runs now: at once for a request that passed without an
/// ad, at the close or failed display of its ad otherwise. Each request gets exactly one.
void TraceDone(const std::string& placement) {
    if (!Trace::enabled()) return;
    Trace::Emit("ad_done", {{"format", "interstitial"}, {"placement", placement}});
}

// These values index interIds_ and rewardedIds_, so registration and Unregister have to agree on
// them. The reward handler takes the slot after the seven that both fullscreen formats share.
enum InterEvent { kLoaded, kLoadFailed, kDisplayed, kDisplayFailed, kClicked, kHidden, kPaid };
constexpr int kReward = 7;

}  // namespace

TUG_COMPONENT(AdsManager, Component)

void AdsManager::Reflect(TypeBuilder<AdsManager>& t) {
    // Delayed calls name their method by string, so these names and the Invoke arguments further
    // down have to stay the same.
    t.field("isDebug", &AdsManager::isDebug)
        .method("LoadAdsMAX", &AdsManager::LoadAdsMAX)
        .method("LoadInterstitial", &AdsManager::LoadInterstitial)
        .method("LoadRewardedAd", &AdsManager::LoadRewardedAd)
        .method("InitializeBannerAds", &AdsManager::InitializeBannerAds)
        .method("DelayInitBanner", &AdsManager::DelayInitBanner)
        .method("DelayInitMrecs", &AdsManager::DelayInitMrecs)
        .method("InitializeMRecAds", &AdsManager::InitializeMRecAds)
        .method("ShowBanner", &AdsManager::ShowBanner)
        .method("HideBanner", &AdsManager::HideBanner)
        .method("ShowMRECsBottom", &AdsManager::ShowMRECsBottom)
        .method("ShowMRECsHandle", &AdsManager::ShowMRECsHandle)
        .method("HideMRECs", &AdsManager::HideMRECs)
        .method("SetDone", &AdsManager::SetDone);
}

AdsManager::AdsManager()
    : MaxSdkKey(AdSettings::MediationSdkKey()),
      InterstitialAdUnitId(AdSettings::InterstitialAdUnitId()),
      RewardedAdUnitId(AdSettings::RewardedAdUnitId()),
      BannerAdUnitId(AdSettings::BannerAdUnitId()),
      MrecAdUnitId(AdSettings::MrecAdUnitId()),
      capping(0) {}

AdsManager::~AdsManager() = default;

void AdsManager::Awake() {
    // The first manager to wake keeps the instance. A later duplicate destroys its own object
    // without setting ownsInstance_, so its OnDestroy returns early and leaves the survivor's
    // handlers and instance alone.
    if (instance != nullptr && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    ownsInstance_ = true;
    DontDestroyOnLoad(gameObject());
    if (!isDebug) waitRewarded = kRewardedWaitSeconds;
}

void AdsManager::OnDestroy() {
    if (!ownsInstance_) return;
    // Handlers are taken off the SDK they were added to, if it is still the installed one.
    if (MediationService* sdk = Sdk()) {
        sdk->OnSdkInitialized.Remove(sdkInitId_);
        Unregister(HandlerSet::Interstitial);
        Unregister(HandlerSet::Rewarded);
        Unregister(HandlerSet::Banner);
        UnregisterMrec();
    }
    if (instance == this) instance = nullptr;
}

// Gives null when the installed SDK is no longer the one the handlers were added to, because the
// stored ids belong to the old one. While handlersOn_ is still null, the installed SDK is
// returned.
MediationService* AdsManager::Sdk() const {
    MediationService* sdk = &Ads::mediation();
    return handlersOn_ == nullptr || handlersOn_ == sdk ? sdk : nullptr;
}

void AdsManager::Unregister(HandlerSet set) {
    MediationService* sdk = Sdk();
    if (sdk != nullptr) {
        if (set == HandlerSet::Banner) {
            AdViewEvents& e = sdk->banner;
            e.OnAdLoaded.Remove(bannerIds_[0]);
            e.OnAdLoadFailed.Remove(bannerIds_[1]);
            e.OnAdRevenuePaid.Remove(bannerIds_[2]);
        } else {
            // Both fullscreen formats share one removal path. The cast gives the two branches of
            // the conditional one type; the reward event exists only for rewarded ads and is
            // removed separately at the end.
            const bool rewarded = set == HandlerSet::Rewarded;
            const std::uint64_t* ids = rewarded ? rewardedIds_ : interIds_;
            FullscreenAdEvents& e =
                rewarded ? static_cast<FullscreenAdEvents&>(sdk->rewarded) : sdk->interstitial;
            e.OnAdLoaded.Remove(ids[kLoaded]);
            e.OnAdLoadFailed.Remove(ids[kLoadFailed]);
            e.OnAdDisplayed.Remove(ids[kDisplayed]);
            e.OnAdDisplayFailed.Remove(ids[kDisplayFailed]);
            e.OnAdClicked.Remove(ids[kClicked]);
            e.OnAdHidden.Remove(ids[kHidden]);
            e.OnAdRevenuePaid.Remove(ids[kPaid]);
            if (rewarded) sdk->rewarded.OnAdReceivedReward.Remove(ids[kReward]);
        }
    }
    // The ids are zeroed even when Sdk() gave null, so ids handed out by a replaced SDK are not
    // used on the next one.
    switch (set) {
        case HandlerSet::Interstitial:
            std::fill(std::begin(interIds_), std::end(interIds_), 0);
            break;
        case HandlerSet::Rewarded:
            std::fill(std::begin(rewardedIds_), std::end(rewardedIds_), 0);
            break;
        case HandlerSet::Banner:
            std::fill(std::begin(bannerIds_), std::end(bannerIds_), 0);
            break;
    }
}

// The wait is two to the power of the attempt, in seconds: attempt 1 gives 2 and attempt 3 gives
// 8, as long as kMaxBackOffPower allows it. Clamping the exponent caps the wait and keeps the
// shift valid however many failures pile up.
float AdsManager::RetryDelay(int attempt) {
    const int power = std::clamp(attempt, 0, kMaxBackOffPower);
    return static_cast<float>(1 << power);
}

// ---- SDK start ----

void AdsManager::LoadAdsMAX() {
    MediationService& sdk = Ads::mediation();
    handlersOn_ = &sdk;
    // Removing the earlier subscription first means a second call does not have the SDK's start
    // handled twice. The new one is added before InitializeSdk, so a start that completes inside
    // that call is still heard.
    sdk.OnSdkInitialized.Remove(sdkInitId_);
    Ref<AdsManager> self = this;
    sdkInitId_ = sdk.OnSdkInitialized.Add([self](const MediationConfiguration&) {
        if (self) self->OnSdkInitialized();
    });
    sdk.SetSdkKey(MaxSdkKey);
    sdk.InitializeSdk();
    // A stored kShowRateKey also sets the done mark, and without that mark ShowAdUnit lets
    // interstitial requests pass with no ad.
    if (PlayerPrefs::HasKey(kShowRateKey)) SetDone();
}

void AdsManager::OnSdkInitialized() {
    Log::Info("MAX SDK Initialized");
    Log::Error("============================LOAD MAX");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    Invoke("InitializeBannerAds", 0.5f);
    // MrecAdId is empty when there is no remote configuration component or it holds no unit yet;
    // the rectangle is then not set up from here.
    if (!AdConfig::MrecAdId().empty()) InitializeMRecAds();
}

// ---- interstitials ----

void AdsManager::InitializeInterstitialAds() {
    // The previous set goes first, so running this again leaves one handler per event and each
    // impression's revenue is reported once. The handlers hold a Ref and test it, so an event that
    // outlives this component does nothing.
    Unregister(HandlerSet::Interstitial);
    FullscreenAdEvents& e = Ads::mediation().interstitial;
    Ref<AdsManager> self = this;
    interIds_[kLoaded] = e.OnAdLoaded.Add([self](const std::string&, const MediationAdInfo&) {
        if (!self) return;
        self->interstitialRetryAttempt = 0;
        AdReports::AdEvent("inter_ad", "InterstitialAdLoadedEvent");
        // The start time was cut to a whole second by LoadInterstitial, and the difference is cut
        // again: a load asked for at 10.8 is kept as 10, and one that arrives at 13.2 is reported
        // as 3.
        const int seconds = static_cast<int>(Time::state().time - self->tracking_timeLoadAds);
        AdReports::AdEvent("inter_ad",
                           "InterstitialAdLoadedEvent_TimeLoad_" + std::to_string(seconds));
    });
    interIds_[kLoadFailed] =
        e.OnAdLoadFailed.Add([self](const std::string&, const MediationErrorInfo&) {
            if (!self) return;
            AdReports::AttributionEvent("af_inters_load_fail");
            // Counted before the delay is worked out, so the first failure after a loaded ad waits
            // as attempt 1, not 0. LoadInterstitial raises the same counter while the SDK has not
            // started.
            ++self->interstitialRetryAttempt;
            self->Invoke("LoadInterstitial", RetryDelay(self->interstitialRetryAttempt));
            AdReports::AdEvent("inter_ad", "InterstitialAdLoadFailedEvent");
        });
    interIds_[kDisplayed] = e.OnAdDisplayed.Add([self](const std::string&, const MediationAdInfo&) {
        if (self) AdReports::AttributionEvent("af_inters_displayed");
    });
    interIds_[kDisplayFailed] = e.OnAdDisplayFailed.Add(
        [self](const std::string&, const MediationErrorInfo& error, const MediationAdInfo&) {
            if (!self) return;
            Log::Info("Interstitial failed to display with error code: " + error.message);
            // A display failure goes through the closing steps too, because the caller's
            // completion is already held and would otherwise not run.
            self->ClosingSteps(true);
        });
    interIds_[kClicked] = e.OnAdClicked.Add([self](const std::string&, const MediationAdInfo&) {
        if (!self) return;
        AdReports::AdEvent("inter_ad", "InterstitialAdClickEvent");
        // The lambda captures only self, so forceAdsPosition is static: it holds the placement of
        // the latest ShowAdUnit call, whichever manager made it.
        AdReports::AdEvent("inter_ad", "InterstitialAdClickEvent_" + forceAdsPosition);
    });
    interIds_[kHidden] = e.OnAdHidden.Add([self](const std::string&, const MediationAdInfo&) {
        if (self) self->ClosingSteps(false);
    });
    interIds_[kPaid] = e.OnAdRevenuePaid.Add([self](const std::string&, const MediationAdInfo& i) {
        if (self) AdReports::MediationRevenue(i);
    });
    LoadInterstitial();
}

// Has three outcomes. Before the SDK has started it schedules itself again with a growing delay;
// with an ad already loaded it does nothing, so extra calls cost nothing; otherwise it asks for an
// ad and notes the time for the load report.
void AdsManager::LoadInterstitial() {
    Log::Info("Load Full Ads");
    MediationService& sdk = Ads::mediation();
    if (!sdk.IsInitialized()) {
        ++interstitialRetryAttempt;
        Log::Info("ReLoad Full Ads - Max Not Ready");
        Invoke("LoadInterstitial", RetryDelay(interstitialRetryAttempt));
        return;
    }
    Log::Info("Load Full Ads - Max Ready");
    if (sdk.IsInterstitialReady(InterstitialAdUnitId)) {
        Log::Info("Load Full Ads - AdsIsReady - Not Load");
        return;
    }
    sdk.LoadInterstitial(InterstitialAdUnitId);
    tracking_timeLoadAds = static_cast<int>(Time::state().time);
}

bool AdsManager::IsInterstitialReady() const {
    MediationService& sdk = Ads::mediation();
    return sdk.IsInitialized() && sdk.IsInterstitialReady(InterstitialAdUnitId);
}

// The checks run from debug mode to an interstitial already held, and the first that refuses
// completes the request at once, so the game goes on without an ad. Only a request that passes
// them all has its completion held until the ad closes or fails to display. The attribution events
// mark how far a request came: the first is sent once the debug, done and remote switch checks are
// passed, the next after the interval.
void AdsManager::ShowAdUnit(Action actionDone, const std::string& position, Action hasAd,
                            bool ignore_ads_interval) {
    forceAdsPosition = position;
    // Captures by reference, so it must run before actionDone is moved into actionFullAds; after
    // that it would find an empty action.
    auto done = [&](const char* result) {
        TraceCall("interstitial", position, result);
        TraceDone(position);
        if (actionDone) actionDone();
    };
    if (isDebug) return done("debug");
    if (!IsDone()) return done("no_done_ads");
    if (!AdConfig::InterOn()) return done("off");
    AdReports::AttributionEvent("af_inters_call_show");
    // ignore_ads_interval skips only this test. An ad shown that way still clears doneAdsInterval
    // below, so it counts towards the interval of the next request.
    if (!doneAdsInterval && !ignore_ads_interval) {
        Log::Info("miss time");
        return done("capped");
    }
    AdReports::AttributionEvent("af_inters_passed_capping_time");
    if (!IsInterstitialReady()) return done("not_ready");
    if (actionFullAds) {
        // An interstitial is still on screen with its completion held; the SDK would refuse a
        // second one, so this request completes at once and the held one still runs at close.
        return done("busy");
    }
    AppOpenAdManager::ResumeFromAds = true;
    Log::Info("ad ready, show ad");
    AdReports::AttributionEvent("af_inters_available");
    // Spent when the ad is shown; ClosingSteps starts a new wait when it ends.
    doneAdsInterval = false;
    // The completion is held until the ad closes; it carries its placement for the trace.
    actionFullAds = [action = std::move(actionDone), position] {
        TraceDone(position);
        if (action) action();
    };
    isAdsShowing = true;
    TraceCall("interstitial", position, "shown");
    if (hasAd) hasAd();
    // The SDK is called last, with the completion and the flags in place, so an event raised from
    // inside the call finds something to finish.
    Ads::mediation().ShowInterstitial(InterstitialAdUnitId, position);
}

// Shared end of an interstitial, closed or failed to display. The caller's completion runs first,
// then the interval restarts, then an action left over from a rewarded ad gets its turn, and the
// next ad is requested half a second later.
void AdsManager::ClosingSteps(bool displayFailed) {
    if (actionFullAds) {
        // Moved out and cleared before it runs, so a completion that asks for another interstitial
        // is not refused as busy and does not have its new action wiped afterwards.
        Action action = std::move(actionFullAds);
        actionFullAds = nullptr;
        action();
        doneAdsInterval = false;
        StartIntervalRoutine();
    }
    RunHeldRewardedAction();
    if (!displayFailed) AppOpenAdManager::ResumeFromAds = false;
    Invoke("LoadInterstitial", 0.5f);
    if (displayFailed) {
        AdReports::AdEvent("inter_ad", "InterstitialAdShowFailedEvent");
    } else {
        AdReports::AdEvent("inter_ad", "InterstitialAdClosedEvent");
        AdReports::AdEvent("inter_ad", "InterstitialAdClosedEvent_" + forceAdsPosition);
    }
}

std::string AdsManager::LevelInPlay() {
    // With no callback set the name is empty both when a rewarded ad is shown and when it is
    // checked later, so the level comparison passes.
    return levelInPlay ? levelInPlay() : std::string();
}

// Deals with an action whose rewarded ad brought no reward, or whose wait after the reward is
// still running, when an interstitial ends. It is taken out before the level check, so it is used
// up either way: held on "Level 5" it runs if "Level 5" is still in play, and is dropped if "Level
// 6" is.
void AdsManager::RunHeldRewardedAction() {
    if (!actionRewarded) return;
    Action action = std::move(actionRewarded);
    actionRewarded = nullptr;
    // The interstitial's own completion has run first, so a level it changed at once counts.
    const std::string now = LevelInPlay();
    if (now != rewardAdsLevel) {
        Log::Warningf(
            "Rewarded ad closed without its reward on {}: its action is dropped, as {} "
            "is being played now",
            rewardAdsLevel.empty() ? "no level" : rewardAdsLevel, now.empty() ? "no level" : now);
        return;
    }
    action();
}

// ---- the interstitial interval ----

void AdsManager::SetAdsInterval() {
    doneAdsInterval = false;
    StartIntervalRoutine();
}

// Acts once per run of shown ads: ShowAdUnit and ShowRewardVideo set isAdsShowing and this clears
// it, so a call with no ad shown since the last one leaves the interval as it is.
void AdsManager::CheckResetAdsInterval() {
    if (!isAdsShowing) return;
    Log::Info("Reset AdsShowing");
    isAdsShowing = false;
    doneAdsInterval = false;
    StartIntervalRoutine();
}

// With a capping of 12 seconds, waits started at 0 and at 5 end at 12 and 17; the flag cleared at
// 5 is therefore set again at 12. intervalRoutines_ counts the waits still running and goes up
// only when the coroutine did start.
void AdsManager::StartIntervalRoutine() {
    // A routine already running is not cancelled: the first to end sets the flag.
    if (StartCoroutine(WaitEndAdsInterval())) ++intervalRoutines_;
}

Routine AdsManager::WaitEndAdsInterval() {
    // Real time is used, so a paused or slowed game clock does not stretch the interval. The
    // length is read once as the wait begins; a later change of the remote value applies from the
    // next wait.
    co_await WaitForSecondsRealtime{static_cast<float>(AdConfig::InterCappingSeconds())};
    doneAdsInterval = true;
    --intervalRoutines_;
}

// ---- rewarded ads ----

void AdsManager::InitializeRewardedAds() {
    Unregister(HandlerSet::Rewarded);
    RewardedAdEvents& e = Ads::mediation().rewarded;
    Ref<AdsManager> self = this;
    rewardedIds_[kLoaded] = e.OnAdLoaded.Add([self](const std::string&, const MediationAdInfo&) {
        if (!self) return;
        self->rewardedRetryAttempt = 0;
        AdReports::AdEvent("reward_ad", "RewardedVideoAdLoadSuccessEvent");
    });
    rewardedIds_[kLoadFailed] =
        e.OnAdLoadFailed.Add([self](const std::string&, const MediationErrorInfo&) {
            if (!self) return;
            AdReports::AttributionEvent("af_rewarded_load_fail");
            ++self->rewardedRetryAttempt;
            self->Invoke("LoadRewardedAd", RetryDelay(self->rewardedRetryAttempt));
            AdReports::AdEvent("reward_ad", "RewardedVideoAdLoadFailedEvent");
        });
    rewardedIds_[kDisplayed] =
        e.OnAdDisplayed.Add([self](const std::string&, const MediationAdInfo&) {
            if (!self) return;
            AdReports::AttributionEvent("af_rewarded_displayed");
            // The next ad is requested while this one is on screen, and again when it is hidden;
            // LoadRewardedAd ignores the second call if an ad is ready by then.
            self->Invoke("LoadRewardedAd", 0.5f);
            AdReports::AdEvent("reward_ad", "RewardedVideoAdDisplayedEvent");
        });
    rewardedIds_[kDisplayFailed] = e.OnAdDisplayFailed.Add(
        [self](const std::string&, const MediationErrorInfo&, const MediationAdInfo&) {
            if (!self) return;
            // No reward: the held action stays for the next closing interstitial.
            self->Invoke("LoadRewardedAd", 0.5f);
            AdReports::AdEvent("reward_ad", "RewardedVideoAdShowFailedEvent");
        });
    rewardedIds_[kClicked] = e.OnAdClicked.Add([self](const std::string&, const MediationAdInfo&) {
        if (self) Log::Info("Rewarded ad clicked");
    });
    rewardedIds_[kHidden] = e.OnAdHidden.Add([self](const std::string&, const MediationAdInfo&) {
        if (!self) return;
        self->Invoke("LoadRewardedAd", 0.5f);
        AppOpenAdManager::ResumeFromAds = false;
        AdReports::AdEvent("reward_ad", "RewardedVideoAdDismissedEvent");
    });
    rewardedIds_[kPaid] =
        e.OnAdRevenuePaid.Add([self](const std::string&, const MediationAdInfo& info) {
            if (self) AdReports::MediationRevenue(info);
        });
    rewardedIds_[kReward] = e.OnAdReceivedReward.Add(
        [self](const std::string&, const MediationReward&, const MediationAdInfo&) {
            if (!self) return;
            AdReports::AttributionEvent("af_rewarded_completed");
            // The action is not run inside the SDK's event but after waitRewarded seconds. With
            // nothing held, only the interval and the reports follow.
            if (actionRewarded) self->StartCoroutine(self->RunRewardedAfterWait());
            // A reward restarts the interstitial interval, so an interstitial does not come
            // straight after a rewarded ad unless its caller ignores the interval.
            self->doneAdsInterval = false;
            self->StartIntervalRoutine();
            AdReports::AdEvent("reward_ad", "RewardedVideoAdRewardedEvent");
            AdReports::AdEvent("reward_ad", "RewardedVideoAdRewardedEvent_" + rewardAdsPosition);
        });
    Invoke("LoadRewardedAd", 0.3f);
}

Routine AdsManager::RunRewardedAfterWait() {
    co_await WaitForSecondsRealtime{waitRewarded};
    // Checked again because an interstitial that closed during the wait may already have taken the
    // action through RunHeldRewardedAction. Clearing it before the call lets the action ask for
    // another rewarded ad without losing the new one.
    if (actionRewarded) {
        Action action = std::move(actionRewarded);
        actionRewarded = nullptr;
        action();
    }
}

// Unlike LoadInterstitial, this does not schedule itself again when the SDK has not started; it
// simply returns.
void AdsManager::LoadRewardedAd() {
    MediationService& sdk = Ads::mediation();
    if (sdk.IsInitialized() && !sdk.IsRewardedAdReady(RewardedAdUnitId)) {
        sdk.LoadRewardedAd(RewardedAdUnitId);
    }
}

bool AdsManager::IsRewardedReady() const {
    MediationService& sdk = Ads::mediation();
    return sdk.IsInitialized() && sdk.IsRewardedAdReady(RewardedAdUnitId);
}

void AdsManager::ShowRewardVideo(Action actionDone, const std::string& position) {
    // Debug mode grants the reward at once, with no ad, no wait and no attribution event.
    if (isDebug) {
        TraceCall("rewarded", position, "debug");
        if (actionDone) actionDone();
        return;
    }
    rewardAdsPosition = position;
    AdReports::AttributionEvent("af_rewarded_call_show");
    if (IsRewardedReady()) {
        AppOpenAdManager::ResumeFromAds = true;
        AdReports::AttributionEvent("af_rewarded_successfullyloaded");
        AdReports::AttributionEvent("af_rewarded_available");
        // Replaces an action still held from an earlier rewarded ad. The level in play is stored
        // with it, so that RunHeldRewardedAction can tell whether the action still belongs to what
        // is being played.
        actionRewarded = std::move(actionDone);
        rewardAdsLevel = LevelInPlay();
        isAdsShowing = true;
        TraceCall("rewarded", position, "shown");
        Ads::mediation().ShowRewardedAd(RewardedAdUnitId, position);
        return;
    }
    // The action is dropped: the player sees the message and nothing else happens.
    TraceCall("rewarded", position, "not_ready");
    Log::Info(kNotReadyMessage);
    ShowMessage(kNotReadyMessage);
    // The connection check splits the report in two, telling a missing ad from a missing network,
    // and adds a second message for the player in the latter case.
    if (CheckInternet()) {
        AdReports::AdEvent("reward_ad", "RewardedVideoAdNotReady_InternetReady");
    } else {
        ShowMessage(kNoInternetMessage);
        AdReports::AdEvent("reward_ad", "RewardedVideoAdNotReady_InternetNotReady");
    }
}

void AdsManager::ShowMessage(const std::string& msg) {
    Os::toasts().Show(msg, ToastLength::Short);
}

bool AdsManager::CheckInternet() const {
    return Os::network().isReachable();
}

// ---- the mediation banner ----

void AdsManager::InitializeBannerAds() {
    if (!AdConfig::BannerOn() || isDebug) return;
    Unregister(HandlerSet::Banner);
    AdViewEvents& e = Ads::mediation().banner;
    Ref<AdsManager> self = this;
    bannerIds_[0] = e.OnAdLoaded.Add([self](const std::string& unit, const MediationAdInfo&) {
        if (!self) return;
        self->bannerRetryAttempt = 0;
        Log::Info("Banner Loaded:" + unit);
        AdReports::AdEvent("banner_ad", "banner_loaded");
    });
    bannerIds_[1] =
        e.OnAdLoadFailed.Add([self](const std::string&, const MediationErrorInfo& error) {
            if (!self) return;
            ++self->bannerRetryAttempt;
            self->Invoke("DelayInitBanner", RetryDelay(self->bannerRetryAttempt));
            AdReports::AdEvent("banner_ad", "banner_load_fail", error.message);
        });
    bannerIds_[2] = e.OnAdRevenuePaid.Add([self](const std::string&, const MediationAdInfo& info) {
        if (self) AdReports::MediationRevenue(info);
    });
    Invoke("DelayInitBanner", 0.5f);
}

// Also the retry after a failed load, so it may run for a unit that already has a banner. Without
// consent it returns before reaching the SDK and schedules nothing further.
void AdsManager::DelayInitBanner() {
    if (!AdConsent::AllowsAds()) return;
    Log::Error("============================LOAD BANNER MAX");
    MediationService& sdk = Ads::mediation();
    sdk.CreateBanner(BannerAdUnitId, AdViewPosition::BottomCenter);
    sdk.SetBannerExtraParameter(BannerAdUnitId, "adaptive_banner", "false");
    sdk.SetBannerBackgroundColor(BannerAdUnitId, Color{0.0f, 0.0f, 0.0f, 1.0f});
    sdk.SetBannerWidth(BannerAdUnitId, static_cast<float>(Screen::width()));
    // From here on show and hide calls reach the SDK. An earlier ShowBanner only recorded its wish
    // in isBannerShowing, which the check below carries out.
    bannerCreated_ = true;
    // A banner that was on screen when it was made again stays on screen.
    if (isBannerShowing) sdk.ShowBanner(BannerAdUnitId);
}

void AdsManager::ShowBanner() {
    if (!AdConfig::BannerOn() || !AdConsent::AllowsAds()) return;
    // The rectangle and the ad network's banner are taken down before the mediation banner is
    // shown, so that they do not share the screen.
    HideMRECs();
    isBannerShowing = true;
    if (GoogleMobileAdsManager::instance != nullptr) {
        GoogleMobileAdsManager::instance->DestroyBanner();
    }
    if (bannerCreated_ && !isDebug) Ads::mediation().ShowBanner(BannerAdUnitId);
    if (GoogleMobileAdsManager::instance != nullptr) {
        GoogleMobileAdsManager::instance->SetStartReloadCollap(true);
    }
    Log::Error("======================= DONE SHOW MAX");
}

void AdsManager::HideBanner() {
    if (!isBannerShowing) return;
    // Clearing the flag also cancels a show that was waiting for the banner to be made.
    isBannerShowing = false;
    if (bannerCreated_) Ads::mediation().HideBanner(BannerAdUnitId);
}

void AdsManager::CheckBanner() {
    // Needed although InitializeBannerAds unregisters as well: that method returns early when the
    // banner is switched off remotely or in debug mode, and the old handlers would then stay.
    Unregister(HandlerSet::Banner);
    InitializeBannerAds();
}

// Flips the mediation banner alone; unlike ShowBanner it leaves the rectangle and the ad network's
// banner as they are. Before the banner is made only the flag flips, and DelayInitBanner acts on
// it.
void AdsManager::ToggleBannerVisibility() {
    if (bannerCreated_) {
        if (isBannerShowing) {
            Ads::mediation().HideBanner(BannerAdUnitId);
        } else {
            Ads::mediation().ShowBanner(BannerAdUnitId);
        }
    }
    isBannerShowing = !isBannerShowing;
}

// ---- the medium rectangle ----

void AdsManager::InitializeMRecAds() {
    if (!AdConfig::MrecOn() || isDebug) return;
    MediationService& sdk = Ads::mediation();
    // Recorded here as well as in LoadAdsMAX, because the rectangle can be set up before the SDK
    // start is requested, and Sdk() has to know where these handlers went.
    handlersOn_ = &sdk;
    // One set of handlers, however often this runs (a normal start-up runs it twice): a second
    // set would report every impression's revenue twice.
    if (mrecIds_.empty()) {
        AdViewEvents& e = sdk.mrec;
        Ref<AdsManager> self = this;
        // UnregisterMrec removes the four handlers by position, so the order of these pushes has
        // to match its indexes.
        mrecIds_.push_back(e.OnAdLoaded.Add([self](const std::string&, const MediationAdInfo&) {
            if (self) self->mrecsRetryAttempt = 0;
        }));
        mrecIds_.push_back(
            e.OnAdLoadFailed.Add([self](const std::string&, const MediationErrorInfo&) {
                if (!self) return;
                ++self->mrecsRetryAttempt;
                self->Invoke("DelayInitMrecs", RetryDelay(self->mrecsRetryAttempt));
            }));
        // Does nothing on a click, but fills the third slot, which the size check and the indexes
        // in UnregisterMrec count on.
        mrecIds_.push_back(e.OnAdClicked.Add([](const std::string&, const MediationAdInfo&) {}));
        mrecIds_.push_back(
            e.OnAdRevenuePaid.Add([self](const std::string&, const MediationAdInfo& info) {
                if (self) AdReports::MediationRevenue(info);
            }));
    }
    Invoke("DelayInitMrecs", 2.0f);
}

void AdsManager::DelayInitMrecs() {
    // The fetch hands out the unit before consent is known; the SDK start after consent makes
    // the rectangle then.
    if (!AdConsent::AllowsAds()) return;
    MediationService& sdk = Ads::mediation();
    // The unit may have been replaced since the rectangle was made, so the old one is destroyed
    // under its old id before mrecUnit_ takes the new one. A retry with the same unit destroys
    // nothing.
    if (!mrecUnit_.empty() && mrecUnit_ != MrecAdUnitId) sdk.DestroyMRec(mrecUnit_);
    mrecUnit_ = MrecAdUnitId;
    sdk.CreateMRec(mrecUnit_, AdViewPosition::BottomCenter);
    // One that was on screen when it was made again stays on screen.
    if (isMRecShowing) sdk.ShowMRec(mrecUnit_);
}

void AdsManager::ShowMRECsBottom() {
    HideBanner();
    // Moved before it is shown, so it does not first appear at its former place. mrecUnit_ stays
    // empty until DelayInitMrecs has made a rectangle.
    if (!mrecUnit_.empty())
        Ads::mediation().UpdateMRecPosition(mrecUnit_, AdViewPosition::BottomCenter);
    ShowMRECsHandle();
}

void AdsManager::ShowMRECsCenter() {
    HideBanner();
    if (!mrecUnit_.empty())
        Ads::mediation().UpdateMRecPosition(mrecUnit_, AdViewPosition::Centered);
    ShowMRECsHandle();
}

void AdsManager::ShowMRECsHandle() {
    const bool on = AdConfig::MrecOn();
    Log::Error(std::string("mrec") + (on ? "True" : "False"));
    if (!on || isDebug || !AdConsent::AllowsAds()) return;
    // Both banners give way to the rectangle: the ad network's here, the mediation one next.
    // isMRecShowing is then set even with no rectangle made yet, so that DelayInitMrecs shows it
    // on creation.
    if (GoogleMobileAdsManager::instance != nullptr) {
        GoogleMobileAdsManager::instance->StopAllCorountineAndHideBanner();
    }
    HideBanner();
    isMRecShowing = true;
    if (!mrecUnit_.empty()) Ads::mediation().ShowMRec(mrecUnit_);
}

void AdsManager::HideMRECs() {
    if (!isMRecShowing) return;
    // The rectangle is hidden but not destroyed, so a later show needs no new one.
    isMRecShowing = false;
    if (!mrecUnit_.empty()) Ads::mediation().HideMRec(mrecUnit_);
}

void AdsManager::UnregisterMrec() {
    MediationService* sdk = Sdk();
    if (sdk != nullptr && mrecIds_.size() == 4) {
        sdk->mrec.OnAdLoaded.Remove(mrecIds_[0]);
        sdk->mrec.OnAdLoadFailed.Remove(mrecIds_[1]);
        sdk->mrec.OnAdClicked.Remove(mrecIds_[2]);
        sdk->mrec.OnAdRevenuePaid.Remove(mrecIds_[3]);
    }
    // Cleared even when the SDK was replaced: InitializeMRecAds registers only while this list is
    // empty, so leftover ids would keep it from adding handlers to the new SDK.
    mrecIds_.clear();
}

void AdsManager::CheckMRECS() {
    // Emptying the list first makes InitializeMRecAds register afresh; if the rectangle is
    // switched off it returns early and no handlers remain.
    UnregisterMrec();
    InitializeMRecAds();
}

// ---- preference keys ----

void AdsManager::SetDone() {
    // The key's presence is the mark, and IsDone does not read the value. Returning early spares a
    // disk write on repeated calls.
    if (PlayerPrefs::HasKey(kDoneAdsKey)) return;
    PlayerPrefs::SetInt(kDoneAdsKey, 1);
    PlayerPrefs::Save();
}

bool AdsManager::IsDone() const {
    return PlayerPrefs::HasKey(kDoneAdsKey);
}

// Works like SetDone but under its own key, so neither mark implies the other, and this one has no
// part in the checks of ShowAdUnit.
void AdsManager::SetFirstUse() {
    if (PlayerPrefs::HasKey(kFirstUseKey)) return;
    PlayerPrefs::SetInt(kFirstUseKey, 1);
    PlayerPrefs::Save();
}

bool AdsManager::IsDoneFirstUse() const {
    return PlayerPrefs::HasKey(kFirstUseKey);
}

}  // namespace tug
