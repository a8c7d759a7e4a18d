#pragma once
// GoogleMobileAdsManager: the ad network's bottom banner, taking turns with the mediation banner
// of AdsManager. One instance survives scene changes; the game reaches it as `instance`.
//
//   LoadBannerAds -> collapsible banner on screen -> collap_life_time s -> AdsManager::ShowBanner
//   (mediation banner, reload countdown started) -> time_refresh_banner s -> LoadBannerAds ...
//
// With collap_ad_on_off false only the mediation banner is shown; with banner_ad_on_off false no
// banner at all. Both countdowns wait in game time; a remote timing below one second counts as
// its default (8 s, 30 s) rather than spinning the rotation every frame. Showing the medium
// rectangle stops the rotation (StopAllCorountineAndHideBanner) until the next LoadBannerAds.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace tug {

template <class T>
class TypeBuilder;
class BannerView;
class GameObject;

class GoogleMobileAdsManager : public Component {
  public:
    static inline GoogleMobileAdsManager* instance = nullptr;
    /// Declared; nothing reads it.
    static inline std::string forceAdsPosition;
    /// Declared; nothing uses it.
    static inline std::function<void()> actionFullAds;
    /// The empty text; nothing uses it.
    static constexpr const char* AppID = "";

    // ---- fields, in declared order ----
    /// Set by SetAdsInterval and its routine only; nothing reads it.
    bool doneAdsInterval = true;
    bool isCollapLoaded = false;
    /// Declared real-time wait (seconds); nothing uses it.
    float waitRewarded = 0.0f;
    GameObject* bannerWrapper = nullptr;
    /// The collapsible-banner ad unit; replaced by a non-empty fetched collap_ad_id.
    std::string BannerAdUnitId;
    bool isAdsShowing = false;
    /// True once a banner view is created or shown, false when HideBanner runs.
    bool isBannerShowing = false;
    /// When true the SDK is not started and ShowBanner does nothing.
    bool isDebug = false;
    bool isFirstStart = false;
    int interstitialRetryAttempt = 0;
    /// Consecutive failed banner loads.
    int bannerRetryAttempt = 0;

    GoogleMobileAdsManager();
    ~GoogleMobileAdsManager() override;

    /// Starts the ad network's SDK (unless isDebug).
    void LoadAdMob();
    /// (Re)starts the banner rotation from a fresh collapsible banner, or shows the mediation
    /// banner when collapsible banners are off.
    void LoadBannerAds();
    /// Stops both countdowns and removes the ad-network banner.
    void DestroyBanner();
    /// Stops the reload countdown; with true starts a new one (time_refresh_banner s, then
    /// LoadBannerAds).
    void SetStartReloadCollap(bool isShow);
    /// Stops the change countdown; with true starts a new one (collap_life_time s, then the
    /// mediation banner).
    void SetStartReloadShowMAX(bool isShow);
    /// Stops both countdowns and destroys the ad-network banner if there is one.
    void StopAllCorountineAndHideBanner();
    void ShowBanner();
    void CreateBannerView();
    void RegisterBannerEventHandlers();
    void RemoveListener();
    /// Hides the current banner view (there must be one).
    void HideBanner();
    /// Clears doneAdsInterval until inter_ad_capping_time s of real time have passed.
    void SetAdsInterval();
    void InitialAds() {}

    /// The current banner view, or null.
    BannerView* bannerViewAd() const { return bannerViewAd_.get(); }
    bool reloadCountdownRunning() const;
    bool changeCountdownRunning() const;

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<GoogleMobileAdsManager>& t);

  private:
    /// A countdown's length from a remote timing: `value` seconds, or `fallback` when it is below
    /// one second, with one error line per bad value (remembered in `reported`).
    static float CountdownSeconds(const char* key, int value, int fallback,
                                  std::optional<int>& reported);
    Routine IStartCountReloadShowMAX();
    Routine IStartCountReloadCollap();
    Routine WaitEndAdsInterval();
    void OnBannerAdLoaded();
    void OnBannerAdLoadFailed(const std::string& message);
    void OnAdPaid(long long micros, const std::string& currency);

    std::unique_ptr<BannerView> bannerViewAd_;
    RoutineHandle reloadCountdown_;
    RoutineHandle changeCountdown_;
    std::uint64_t loadedId_ = 0;
    std::uint64_t failedId_ = 0;
    std::uint64_t paidId_ = 0;
    bool ownsInstance_ = false;
    /// The unusable timings already reported.
    std::optional<int> reportedCollapLife_;
    std::optional<int> reportedRefreshBanner_;
};

}  // namespace tug
