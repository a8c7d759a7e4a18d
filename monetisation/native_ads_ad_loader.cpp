#include "monetisation/native_ads_ad_loader.h"

#include "engine/core/reflect.h"

namespace tug {

TUG_COMPONENT(NativeAdsAdLoader, Component)

void NativeAdsAdLoader::Awake() {
    if (instance == nullptr) instance = this;
}

void NativeAdsAdLoader::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace tug
