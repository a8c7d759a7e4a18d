#pragma once
// AppOpenAdManager: the app-open ad shown when loading ends and on return from the background.
// One instance survives scene changes; the game reaches it as `instance`.
//
//   AppOpenAdManager::instance->ShowAdIfAvailable([] { GoHome(); });  // runs exactly once
//
// It holds at most one loaded ad. The continuation given to ShowAdIfAvailable runs at once when
// no ad is shown, otherwise at the first of the ad's paid event, its dismissal or its failure to
// show. Between two app-open ads lies open_ad_capping_time seconds of real time. A return from
// the background shows an ad only once start-up is over (isStart false) and while no mediation
// full-screen ad is up (ResumeFromAds false).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace tug {

class AppOpenAd;

class AppOpenAdManager : public Component {
  public:
    static inline AppOpenAdManager* instance = nullptr;
    /// The continuation handed to the ad on screen, or none.
    static inline std::function<void()> actionFullAds;
    /// Switch for app-open ads on resume.
    static inline bool ConfigResumeApp = true;
    /// True while a mediation full-screen ad is up: its focus changes are not a resume.
    static inline bool ResumeFromAds = false;

    /// The app-open ad unit; set to the fetched open_ad_id after every successful fetch.
    std::string ID_TIER_1;
    /// True when the app-open interval has elapsed.
    bool doneAOAInterval = true;
    /// True from the moment the ad reports it is on screen until it is dismissed.
    bool isShowingAd = false;
    /// The number of the current load attempt (1 to 3).
    int tierIndex = 1;
    /// True while the game is starting; the loading screen's continuation clears it.
    bool isStart = true;
    bool isFirstOpen = false;
    /// Declared real-time wait (seconds); nothing uses it.
    float waitForSecondsDiableAOA = 0.0f;

    static constexpr int kMaxLoadAttempts = 3;

    AppOpenAdManager();
    ~AppOpenAdManager() override;

    /// Shows the held ad when every condition holds; `actionDone` runs exactly once.
    void ShowAdIfAvailable(std::function<void()> actionDone);
    /// Starts loading an ad unless one is held (at most three attempts in a row).
    void LoadAd();
    /// Clears doneAOAInterval until open_ad_capping_time s of real time have passed.
    void SetAdsInterval();

    /// The held ad, or null.
    AppOpenAd* ad() const { return ad_.get(); }
    /// Whether an ad is held.
    bool IsAdAvailable() const { return ad_ != nullptr; }

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

  private:
    Routine WaitEndAdsInterval();
    void RegisterEventHandlers(AppOpenAd& ad);
    void HandleAdDidPresentFullScreenContent();
    void HandleAdDidRecordImpression();
    void HandlePaidEvent(long long value, const std::string& currency);
    void HandleAdDidDismissFullScreenContent();
    void HandleAdFailedToPresentFullScreenContent(const std::string& message);
    static void RunActionFullAds();

    std::shared_ptr<AppOpenAd> ad_;
    bool ownsInstance_ = false;
};

}  // namespace tug
