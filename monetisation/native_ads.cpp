#include "monetisation/native_ads.h"

#include "engine/core/reflect.h"

namespace tug {

TUG_COMPONENT(NativeAds, Component)

void NativeAds::Awake() {
    if (instance == nullptr) instance = this;
}

void NativeAds::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace tug
