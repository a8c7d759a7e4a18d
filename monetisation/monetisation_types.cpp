#include "monetisation/monetisation_types.h"

#include "engine/core/reflect.h"

namespace tug {
void RegisterMonetisationTypes() {
    TUG_USE_TYPE(RemoteConfigControl);
    TUG_USE_TYPE(AppOpenAdManager);
    TUG_USE_TYPE(GoogleMobileAdsManager);
}
}  // namespace tug
