#pragma once
// HomeUIManager: the home screen's controller: its music, the delayed banner request and the
// play button.
#include "app/mono_singleton.h"
#include "engine/routine/routine.h"

namespace tug {

class HomeUIManager : public MonoSingleton<HomeUIManager> {
  public:
    /// Own creation handler: registered by the first Get.
    void Awake() override;
    void OnEnable() override;

    void OnPlayClick();
    /// Cancels a pending banner request and, when `isShow`, schedules a new one.
    void SetStartLoadBanner(bool isShow);
    bool bannerRequestPending() const { return static_cast<bool>(pendingBanner_); }

    static void Reflect(TypeBuilder<HomeUIManager>& t);

  private:
    Routine ILoadBanner();

    RoutineHandle pendingBanner_;
    bool inititialze = false;
};

}  // namespace tug
