#pragma once
// AdsManager: the mediation SDK's placements (interstitial, rewarded, banner, medium rectangle).
// One instance survives scene changes; the game reaches it as AdsManager::instance.
//
// Until the mediation SDK has started there are no ads: an interstitial request runs its
// completion at once (interstitials are off anyway until the preference key "done_ads" exists),
// a rewarded request logs "Ads not ready yet!" and drops its action, and the banner and medium
// rectangle calls change nothing visible.
//
//   AdsManager::instance->ShowAdUnit([] { Continue(); }, "hide_pause", nullptr, false);
#include <functional>
#include <string>

#include "engine/core/component.h"

namespace tug {

template <class T>
class TypeBuilder;

class AdsManager : public Component {
  public:
    using Action = std::function<void()>;

    /// A capping record; nothing reads it.
    struct Capping {
        int nextCount = 0;
    };

    static inline AdsManager* instance = nullptr;
    /// Completion of the rewarded ad on screen; cleared after it runs.
    static inline Action actionRewarded;
    /// Completion of the interstitial on screen; cleared after it runs.
    static inline Action actionFullAds;
    static inline std::string forceAdsPosition;
    static inline std::string rewardAdsPosition;
    static inline Action actionAOAAds;
    static inline bool ConfigResumeApp = false;
    static inline bool ResumeFromAds = false;
    static inline bool isStart = false;

    static constexpr const char* kDoneAdsKey = "done_ads";
    static constexpr const char* kFirstUseKey = "first_use";
    static constexpr const char* kNotReadyMessage = "Ads not ready yet!";
    static constexpr float kRewardedWaitSeconds = 0.2f;

    // ---- fields, in declared order ----
    bool doneAdsInterval = true;
    /// Seconds of the real-time wait before a granted reward's action runs (0: not created,
    /// as with isDebug).
    float waitRewarded = 0.0f;
    bool isDebug = false;
    std::string MrecAdUnitId;
    bool isBannerShowing = false;
    bool isMRecShowing = false;
    bool isAdsShowing = false;
    int interstitialRetryAttempt = 0;
    int bannerRetryAttempt = 0;
    int mrecsRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;
    int tracking_timeLoadAds = 0;
    int tracking_timeLoadAds2 = 0;
    int ads_interval = 0;
    Capping capping;

    AdsManager();

    /// Shows an interstitial when every gate passes; `actionDone` runs exactly once (at once
    /// when no ad is shown). `hasAd` runs just before an ad is shown.
    void ShowAdUnit(Action actionDone, const std::string& position, Action hasAd,
                    bool ignore_ads_interval);
    /// Shows a rewarded ad when one is ready; otherwise logs "Ads not ready yet!" and drops
    /// `actionDone`.
    void ShowRewardVideo(Action actionDone, const std::string& position);
    void ShowBanner();
    void HideBanner();
    /// Hides the mediation banner and shows the medium rectangle at the bottom centre (nothing
    /// to show before the SDK has started).
    void ShowMRECsBottom();
    void HideMRECs();
    /// Creates "done_ads" (1) when absent and saves the store at once.
    void SetDone();
    bool IsDone() const;
    void SetFirstUse();
    bool IsDoneFirstUse() const;
    bool CanShowInterAds() const { return doneAdsInterval; }
    /// Whether an interstitial is loaded; false until the SDK has started.
    bool IsInterstitialReady() const { return false; }
    bool IsRewardedReady() const { return false; }

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<AdsManager>& t);

  private:
    bool ownsInstance_ = false;
};

}  // namespace tug
