#include "monetisation/ads_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/storage/preference_store.h"
#include "monetisation/ad_settings.h"
#include "monetisation/remote_config_control.h"

namespace tug {

TUG_COMPONENT(AdsManager, Component)

void AdsManager::Reflect(TypeBuilder<AdsManager>& t) {
    t.field("isDebug", &AdsManager::isDebug);
}

AdsManager::AdsManager() : MrecAdUnitId(AdSettings::MrecAdUnitId()) {}

void AdsManager::Awake() {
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
    if (ownsInstance_ && instance == this) instance = nullptr;
}

void AdsManager::ShowAdUnit(Action actionDone, const std::string& position, Action hasAd,
                            bool ignore_ads_interval) {
    forceAdsPosition = position;
    const RemoteConfigControl* config = RemoteConfigControl::instance;
    const bool interOn = config == nullptr || config->inter_ad_on_off;
    auto done = [&] {
        if (actionDone) actionDone();
    };
    if (isDebug || !IsDone() || !interOn) {
        done();
        return;
    }
    if (!doneAdsInterval && !ignore_ads_interval) {
        Log::Info("miss time");
        done();
        return;
    }
    if (!IsInterstitialReady()) {
        done();
        return;
    }
    // Not reached before the SDK has started: no interstitial is ever ready.
    doneAdsInterval = false;
    actionFullAds = std::move(actionDone);
    isAdsShowing = true;
    if (hasAd) hasAd();
}

void AdsManager::ShowRewardVideo(Action actionDone, const std::string& position) {
    if (isDebug) {
        if (actionDone) actionDone();
        return;
    }
    rewardAdsPosition = position;
    if (IsRewardedReady()) {
        actionRewarded = std::move(actionDone);
        isAdsShowing = true;
        return;
    }
    // The action is dropped: the player sees the message and nothing else happens.
    Log::Info(kNotReadyMessage);
}

void AdsManager::ShowBanner() {
    const RemoteConfigControl* config = RemoteConfigControl::instance;
    if (config != nullptr && !config->banner_ad_on_off) return;
    HideMRECs();
    // No mediation banner exists before the SDK has started.
}

void AdsManager::HideBanner() {
    if (isBannerShowing) isBannerShowing = false;
}

void AdsManager::ShowMRECsBottom() {
    HideBanner();
    // No medium rectangle exists before the SDK has started, so nothing is shown.
}

void AdsManager::HideMRECs() {
    if (isMRecShowing) isMRecShowing = false;
}

void AdsManager::SetDone() {
    if (PlayerPrefs::HasKey(kDoneAdsKey)) return;
    PlayerPrefs::SetInt(kDoneAdsKey, 1);
    PlayerPrefs::Save();
}

bool AdsManager::IsDone() const {
    return PlayerPrefs::HasKey(kDoneAdsKey);
}

void AdsManager::SetFirstUse() {
    if (PlayerPrefs::HasKey(kFirstUseKey)) return;
    PlayerPrefs::SetInt(kFirstUseKey, 1);
    PlayerPrefs::Save();
}

bool AdsManager::IsDoneFirstUse() const {
    return PlayerPrefs::HasKey(kFirstUseKey);
}

}  // namespace tug
