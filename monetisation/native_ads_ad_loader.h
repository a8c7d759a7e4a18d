#pragma once
// NativeAdsAdLoader: requests native ads from the ad network one at a time and pours each loaded
// ad into the first slot of the level list that still shows its placeholder, then asks for the
// next one 0.1 s later. A failed load is asked again after 2^min(3, temp) seconds (4, 8, 8, ...
// from the start; 2, 4, 8, ... after a success). Once no slot waits, the next loaded ad is
// dropped and the loader asks for no more.
//
// The unit identifier is taken from the remote configuration when the loader starts and kept
// for its whole life. Every network callback is handed to the main-thread dispatcher; all state
// is touched on the main thread.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/routine/routine.h"
#include "sdk/adnetwork/ad_network.h"

namespace tug {

class NativeAdsAdLoader : public Component {
  public:
    /// Seconds of game time between placing an ad and asking for the next one.
    static constexpr float kNextRequestDelay = 0.1f;

    // ---- fields, in declared order ----
    /// The level-select popup whose slots are filled: a NativeAdsView, or an object holding one.
    Ref<Component> views;
    /// The last loaded native ad, or none.
    std::shared_ptr<NativeAd> adNative;
    /// A loaded ad waits to be placed.
    bool nativeLoaded = false;
    /// The native ad unit identifier.
    std::string idNative;
    /// The retry exponent.
    float temp = 1.0f;
    /// Set to 1 when a native ad is closed; nothing reads it.
    float timeOffset = 0.0f;
    /// True between a native ad's click and its close; nothing reads it.
    bool isOpenNativeAds = false;

    /// Builds a loader for idNative (a new one for every request) and loads one ad, through the
    /// dispatcher.
    void RequestNativeAd();
    /// Declared; does nothing.
    void SetCanShowAOA(bool can);

    void HandleNativeAdLoaded(std::shared_ptr<NativeAd> ad);
    void HandleAdFailedToLoad(const LoadAdError& error);
    void HandleNativeAdClicked();
    void HandleNativeAdClosed();

    /// Requests made so far (each built its own SDK loader).
    int requestsMade() const { return requests_; }

    void Start() override;
    void Update() override;

    static void Reflect(TypeBuilder<NativeAdsAdLoader>& t);

  private:
    static AdRequest AdRequestBuild() { return AdRequest{}; }
    /// Places the waiting ad when the popup is up (the frame's step 1 to 7).
    void PlaceAd();
    Routine RequestAfterPlacing();
    /// Asks again once the player's consent allows ads.
    Routine RequestWhenAllowed();

    std::unique_ptr<NativeAdLoader> loader_;
    int requests_ = 0;
};

}  // namespace tug
