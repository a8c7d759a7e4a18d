/*
 * Gathers the TUG_USE_TYPE line of each monetisation component, from remote configuration to the
 * native-ad loader, in one call; a type left out of the list is not linked in by this call.
 */
#include "monetisation/monetisation_types.h"

#include "engine/core/reflect.h"
#include "monetisation/ads_manager.h"
#include "monetisation/firebase_manager.h"
#include "monetisation/gdpr_manager.h"
#include "monetisation/native_ads.h"
#include "monetisation/native_ads_ad_loader.h"

namespace tug {
void RegisterMonetisationTypes() {
    TUG_USE_TYPE(RemoteConfigControl);
    TUG_USE_TYPE(AppOpenAdManager);
    TUG_USE_TYPE(GoogleMobileAdsManager);
    TUG_USE_TYPE(AdsManager);
    TUG_USE_TYPE(FirebaseManager);
    TUG_USE_TYPE(GDPRManager);
    TUG_USE_TYPE(NativeAds);
    TUG_USE_TYPE(NativeAdsAdLoader);
}
}  // namespace tug
