/*
 * Keeps a slot's object, its filled flag and its loading placeholder in step, so that filling a
 * slot also ends its wait.
 */
#include "monetisation/native_ads.h"

namespace tug {

TUG_COMPONENT(NativeAds, Component)

void NativeAds::Reflect(TypeBuilder<NativeAds>& t) {
    t.field("bigIcon", &NativeAds::bigIcon)
        .field("smallIconChoice", &NativeAds::smallIconChoice)
        .field("headline", &NativeAds::headline)
        .field("advertiser", &NativeAds::advertiser)
        .field("cta", &NativeAds::cta)
        .field("hasAD", &NativeAds::hasAD)
        .field("load", &NativeAds::load)
        .method("SetActive", &NativeAds::SetActive)
        .method("CheckActive", &NativeAds::CheckActive);
}

void NativeAds::SetActive(bool isActive) {
    gameObject()->SetActive(isActive);
    // Deactivating leaves hasAD and the placeholder as they are, so CheckActive can bring a filled
    // slot back.
    if (!isActive) return;
    hasAD = true;
    if (GameObject* placeholder = load.get()) placeholder->SetActive(false);
}

void NativeAds::CheckActive() {
    if (hasAD) gameObject()->SetActive(true);
}

bool NativeAds::IsWaiting() const {
    const GameObject* placeholder = load.get();
    // A slot without a placeholder never counts as waiting, so the loader passes it over.
    return placeholder != nullptr && placeholder->activeSelf();
}

}  // namespace tug
