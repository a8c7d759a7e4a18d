#include "monetisation/monetisation_types.h"

#include "engine/core/reflect.h"
#include "monetisation/ads_manager.h"

namespace tug {
void RegisterMonetisationTypes() {
    TUG_USE_TYPE(RemoteConfigControl);
    TUG_USE_TYPE(AppOpenAdManager);
    TUG_USE_TYPE(GoogleMobileAdsManager);
    TUG_USE_TYPE(AdsManager);
}
}  // namespace tug
