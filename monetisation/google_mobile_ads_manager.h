#pragma once
// GoogleMobileAdsManager: the ad network's bottom banner, rotating with the mediation banner.
// Until the ad network is started there is no banner view, so a banner request shows nothing.
#include <string>

#include "engine/core/component.h"

namespace tug {

template <class T>
class TypeBuilder;

class GoogleMobileAdsManager : public Component {
  public:
    static inline GoogleMobileAdsManager* instance = nullptr;

    bool doneAdsInterval = true;
    bool isCollapLoaded = false;
    std::string BannerAdUnitId;
    bool isAdsShowing = false;
    bool isBannerShowing = false;
    bool isDebug = false;
    bool isFirstStart = false;
    int interstitialRetryAttempt = 0;
    int bannerRetryAttempt = 0;

    GoogleMobileAdsManager();

    /// (Re)starts the banner rotation from a fresh collapsible banner.
    void LoadBannerAds();

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<GoogleMobileAdsManager>& t);

  private:
    bool ownsInstance_ = false;
};

}  // namespace tug
