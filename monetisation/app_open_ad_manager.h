#pragma once
// AppOpenAdManager: the app-open ad shown when loading ends and on return from the background.
// Until the ad network is started no ad is ever held, so every caller's continuation runs at once.
#include <functional>
#include <string>

#include "engine/core/component.h"

namespace tug {

class AppOpenAdManager : public Component {
  public:
    static inline AppOpenAdManager* instance = nullptr;
    /// The continuation handed to the ad on screen, or none.
    static inline std::function<void()> actionFullAds;
    /// Switch for app-open ads on resume.
    static inline bool ConfigResumeApp = true;
    /// True while a mediation full-screen ad is up: its focus changes are not a resume.
    static inline bool ResumeFromAds = false;

    std::string ID_TIER_1;
    bool doneAOAInterval = true;
    bool isShowingAd = false;
    int tierIndex = 1;
    /// True while the game is starting; the loading screen's continuation clears it.
    bool isStart = true;
    bool isFirstOpen = false;

    AppOpenAdManager();

    /// Shows the held ad when every condition holds; `actionDone` runs exactly once: at once when
    /// no ad is shown.
    void ShowAdIfAvailable(std::function<void()> actionDone);
    /// Starts loading an ad unless one is held.
    void LoadAd();

    void Awake() override;
    void OnDestroy() override;

  private:
    bool ownsInstance_ = false;
};

}  // namespace tug
