#pragma once
// AdsManager: the mediation SDK's placements (interstitial, rewarded, banner, medium rectangle).
// One instance survives scene changes; the game reaches it as AdsManager::instance.
//
//   AdsManager::instance->ShowAdUnit([] { Continue(); }, "hide_pause", nullptr, false);
//   AdsManager::instance->ShowRewardVideo([] { Skip(); }, "");
//
// An interstitial request runs its completion exactly once: at once when no ad is shown (debug,
// no "done_ads" key yet, interstitials off, the interval still running, no ad ready), else when
// the ad closes or fails to display. A rewarded request runs its action 0.2 s of real time after
// the reward is granted; with no ad ready the player sees "Ads not ready yet!" and the action
// is dropped. A rewarded ad closed without its reward keeps its action for the next closing
// interstitial, which runs it only while the level it was asked on is still being played
// (levelInPlay); otherwise the action is dropped with a warning, so an unearned reward never
// lands on another level. Failed loads retry after 2, 4, 8, 16, 32, then every 64 s of game
// time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "monetisation/capping.h"

namespace tug {

template <class T>
class TypeBuilder;
class MediationService;
struct MediationAdInfo;
struct MediationErrorInfo;

class AdsManager : public Component {
  public:
    using Action = std::function<void()>;
    using Capping = tug::Capping;

    static inline AdsManager* instance = nullptr;
    /// Completion of the rewarded ad on screen; cleared after it runs.
    static inline Action actionRewarded;
    /// Completion of the interstitial on screen; cleared after it runs.
    static inline Action actionFullAds;
    /// Placement of the latest interstitial request.
    static inline std::string forceAdsPosition;
    /// Placement of the latest rewarded request.
    static inline std::string rewardAdsPosition;
    /// The level being played, as the game names it ("level 3"; empty when none is), set by
    /// the game. Unset, every request counts as made on the same level.
    static inline std::function<std::string()> levelInPlay;
    /// The level in play when `actionRewarded` was handed over.
    static inline std::string rewardAdsLevel;
    // Declared; nothing reads them (AppOpenAdManager::ResumeFromAds is the one written).
    static inline Action actionAOAAds;
    static inline bool ConfigResumeApp = false;
    static inline bool ResumeFromAds = false;
    static inline bool isStart = false;

    static constexpr const char* kDoneAdsKey = "done_ads";
    static constexpr const char* kFirstUseKey = "first_use";
    static constexpr const char* kShowRateKey = "show_rate";
    static constexpr const char* kNotReadyMessage = "Ads not ready yet!";
    static constexpr const char* kNoInternetMessage = "No internet connection!";
    static constexpr float kRewardedWaitSeconds = 0.2f;
    /// The longest back-off between two loads is 2^kMaxBackOffPower seconds.
    static constexpr int kMaxBackOffPower = 6;

    // ---- fields, in declared order ----
    /// True when the interstitial interval has elapsed.
    bool doneAdsInterval = true;
    /// Seconds of the real-time wait before a granted reward's action runs (0 while not
    /// created, as with isDebug).
    float waitRewarded = 0.0f;
    /// When true every request completes at once and no banner or medium rectangle is made.
    bool isDebug = false;
    /// Build settings: the SDK key and the mediation unit identifiers.
    const std::string MaxSdkKey;
    const std::string InterstitialAdUnitId;
    const std::string RewardedAdUnitId;
    const std::string BannerAdUnitId;
    /// Replaced by a non-empty fetched mrec_ad_id.
    std::string MrecAdUnitId;
    bool isBannerShowing = false;
    bool isMRecShowing = false;
    /// Set when a full-screen ad is handed to the SDK; cleared only by CheckResetAdsInterval.
    bool isAdsShowing = false;
    int interstitialRetryAttempt = 0;
    int bannerRetryAttempt = 0;
    int mrecsRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;
    /// Game time in whole seconds when the last interstitial load was requested.
    int tracking_timeLoadAds = 0;
    int tracking_timeLoadAds2 = 0;
    int ads_interval = 0;
    Capping capping;

    AdsManager();
    ~AdsManager() override;

    /// Starts the mediation SDK; the formats initialise when it reports ready.
    void LoadAdsMAX();
    /// Shows an interstitial when every gate passes; `actionDone` runs exactly once. `hasAd`
    /// runs just before an ad is shown.
    void ShowAdUnit(Action actionDone, const std::string& position, Action hasAd,
                    bool ignore_ads_interval);
    /// Shows a rewarded ad when one is ready; otherwise shows "Ads not ready yet!" and drops
    /// `actionDone`.
    void ShowRewardVideo(Action actionDone, const std::string& position);
    /// Hides the medium rectangle and the ad network's banner and shows the mediation banner.
    void ShowBanner();
    void HideBanner();
    /// With mrec_ad_on_off, registers the medium-rectangle handlers and creates it 2 s later.
    void InitializeMRecAds();
    /// Hides the mediation banner and shows the medium rectangle at the bottom centre.
    void ShowMRECsBottom();
    void ShowMRECsCenter();
    /// Shows the medium rectangle where it is now (stops the ad network's banner rotation).
    void ShowMRECsHandle();
    void HideMRECs();
    /// Creates "done_ads" (1) when absent and saves the store at once.
    void SetDone();
    bool IsDone() const;
    void SetFirstUse();
    bool IsDoneFirstUse() const;
    /// Clears doneAdsInterval until inter_ad_capping_time s of real time have passed.
    void SetAdsInterval();
    bool CanShowInterAds() const { return doneAdsInterval; }
    void CheckResetAdsInterval();
    void TryInitAndRequestAd() { LoadInterstitial(); }
    void LoadInterstitial();
    void LoadRewardedAd();
    void CheckBanner();
    void CheckMRECS();
    void ToggleBannerVisibility();
    /// Shows `msg` as a short toast.
    void ShowMessage(const std::string& msg);
    /// True when the platform reports any network reachability.
    bool CheckInternet() const;

    /// Whether an interstitial / rewarded ad is loaded.
    bool IsInterstitialReady() const;
    bool IsRewardedReady() const;
    /// Seconds before the next load after `attempt` failures in a row: 2^min(6, attempt).
    static float RetryDelay(int attempt);
    /// Interval routines running now.
    int intervalRoutines() const { return intervalRoutines_; }

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<AdsManager>& t);

  private:
    void OnSdkInitialized();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void DelayInitBanner();
    void DelayInitMrecs();
    void StartIntervalRoutine();
    Routine WaitEndAdsInterval();
    Routine RunRewardedAfterWait();
    void ClosingSteps(bool displayFailed);
    /// Runs the held rewarded action at an interstitial's close, or drops it when its level is
    /// no longer the one being played.
    void RunHeldRewardedAction();
    static std::string LevelInPlay();
    enum class HandlerSet { Interstitial, Rewarded, Banner };
    /// Takes one set of handlers off the SDK they were added to.
    void Unregister(HandlerSet set);
    void UnregisterMrec();
    MediationService* Sdk() const;

    // Handler ids, per event: interstitial 7, rewarded 8, banner 3, mrec 4 (0: not added).
    std::uint64_t interIds_[7] = {};
    std::uint64_t rewardedIds_[8] = {};
    std::uint64_t bannerIds_[3] = {};
    std::uint64_t sdkInitId_ = 0;
    /// The medium-rectangle handlers (loaded, load failed, clicked, paid), or none.
    std::vector<std::uint64_t> mrecIds_;
    /// The unit the medium rectangle was created for (empty: not created yet).
    std::string mrecUnit_;
    bool bannerCreated_ = false;
    /// The SDK the handlers were added to.
    MediationService* handlersOn_ = nullptr;
    int intervalRoutines_ = 0;
    bool ownsInstance_ = false;
};

}  // namespace tug
