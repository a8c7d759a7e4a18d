/*
 * Keeps a self-feeding loop that fills the native-ad slots of a popup. Start issues the first
 * request, the network's answer is queued back to the main thread, and Update places the loaded ad
 * once the popup is visible. A placed ad, a failed load and missing consent each schedule the
 * following request. The flag nativeLoaded joins the two halves: the load handler raises it and
 * PlaceAd clears it.
 */
#include "monetisation/native_ads_ad_loader.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/log/log.h"
#include "monetisation/ad_consent.h"
#include "monetisation/native_ads.h"
#include "monetisation/remote_config_control.h"
#include "sdk/dispatcher/dispatcher.h"

namespace tug {

TUG_COMPONENT(NativeAdsAdLoader, Component)

void NativeAdsAdLoader::Reflect(TypeBuilder<NativeAdsAdLoader>& t) {
    // The string "RequestNativeAd" is also the name HandleAdFailedToLoad passes to Invoke, so the
    // two must be changed together.
    t.field("views", &NativeAdsAdLoader::views)
        .field("idNative", &NativeAdsAdLoader::idNative)
        .field("temp", &NativeAdsAdLoader::temp)
        .method("RequestNativeAd", &NativeAdsAdLoader::RequestNativeAd)
        .method("SetCanShowAOA", &NativeAdsAdLoader::SetCanShowAOA);
}

void NativeAdsAdLoader::Start() {
    // The value current now; a later fetch does not change it.
    if (RemoteConfigControl::instance) idNative = RemoteConfigControl::instance->native_ad_id;
    RequestNativeAd();
}

void NativeAdsAdLoader::SetCanShowAOA(bool /*can*/) {}

void NativeAdsAdLoader::RequestNativeAd() {
    // The queued work can run after this component is destroyed, so it holds a Ref and tests it
    // first instead of capturing the bare pointer.
    Ref<NativeAdsAdLoader> self(this);
    Dispatcher::main().Enqueue([self] {
        if (!self) return;
        NativeAdsAdLoader* me = self.get();
        // Without consent no loader is built and requests_ stays as it was; the coroutine waits
        // and then calls this method again, which repeats the check.
        if (!AdConsent::AllowsAds()) {
            me->StartCoroutine(me->RequestWhenAllowed());
            return;
        }
        ++me->requests_;
        // The assignment destroys the previous loader; the ad it delivered lives on through the
        // shared pointer in adNative.
        me->loader_ = Ads::network().CreateNativeAdLoader(me->idNative);
        // Each handler only hands its work on to the main thread's next frame.
        auto post = [self](auto work) {
            // The extra hop keeps a handler from replacing loader_ while that loader is still
            // raising its event. The Ref is tested again because the component may be gone by
            // then.
            Dispatcher::main().Enqueue([self, work = std::move(work)] {
                if (self) work(self.get());
            });
        };
        // All handlers are attached before LoadAd, so no result can arrive unheard.
        me->loader_->OnNativeAdLoaded.Add([post](const std::shared_ptr<NativeAd>& ad) {
            post([ad](NativeAdsAdLoader* l) { l->HandleNativeAdLoaded(ad); });
        });
        me->loader_->OnAdFailedToLoad.Add([post](const LoadAdError& error) {
            post([error](NativeAdsAdLoader* l) { l->HandleAdFailedToLoad(error); });
        });
        me->loader_->OnNativeAdClicked.Add(
            [post] { post([](NativeAdsAdLoader* l) { l->HandleNativeAdClicked(); }); });
        me->loader_->OnNativeAdClosed.Add(
            [post] { post([](NativeAdsAdLoader* l) { l->HandleNativeAdClosed(); }); });
        me->loader_->LoadAd(AdRequestBuild());
    });
}

// Only records the ad; PlaceAd picks it up from Update. With temp back at 0, the next failure
// raises it to 1 and waits 2^1 = 2 s.
void NativeAdsAdLoader::HandleNativeAdLoaded(std::shared_ptr<NativeAd> ad) {
    adNative = std::move(ad);
    nativeLoaded = true;
    temp = 0.0f;
}

void NativeAdsAdLoader::HandleAdFailedToLoad(const LoadAdError& error) {
    // Raised before use: from the initial 1, the first failure gives 2 and a wait of 4 s. Later
    // failures go on counting, but min holds the exponent at 3.
    temp += 1.0f;
    const float delay = std::pow(2.0f, std::min(3.0f, temp));
    Log::Infof("Native ad failed to load: {}; next request in {:g} s", error.message, delay);
    Invoke("RequestNativeAd", delay);
}

void NativeAdsAdLoader::HandleNativeAdClicked() {
    isOpenNativeAds = true;
}

void NativeAdsAdLoader::HandleNativeAdClosed() {
    isOpenNativeAds = false;
    timeOffset = 1.0f;
}

// An exception thrown while placing ends here as a log line. PlaceAd has cleared nativeLoaded by
// then, so the same ad does not fail again on every frame.
void NativeAdsAdLoader::Update() {
    try {
        PlaceAd();
    } catch (const std::exception& e) {
        Log::Errorf("Native ad could not be placed: {}", e.what());
    }
}

namespace {

/// The slot holder `views` names: the component itself, or (a reference written as the object)
/// the first holder on its object.
const NativeAdsView* ViewOf(const Component* views) {
    // NativeAdsView does not derive from Component, so this cross-cast succeeds only for a class
    // that inherits both. The pointer must not be null, since its object is searched next.
    if (const auto* view = dynamic_cast<const NativeAdsView*>(views)) return view;
    for (const auto& c : views->gameObject()->components()) {
        if (const auto* view = dynamic_cast<const NativeAdsView*>(c.get())) return view;
    }
    return nullptr;
}

}  // namespace

void NativeAdsAdLoader::PlaceAd() {
    if (!nativeLoaded) return;
    Component* popup = views.get();
    // The ad waits while the popup is not up.
    if (popup == nullptr || !popup->gameObject()->activeInHierarchy()) return;
    // Cleared before the search, so a loaded ad gets a single attempt whatever happens below.
    nativeLoaded = false;
    const NativeAdsView* holder = ViewOf(popup);
    NativeAds* slot = nullptr;
    if (holder != nullptr) {
        for (const Ref<NativeAds>& candidate : holder->NativeAdSlots()) {
            // Skips null references and filled slots. SetActive(true) below hides the placeholder,
            // so if slot 0 is filled the next ad goes to slot 1.
            if (candidate && candidate->IsWaiting()) {
                slot = candidate.get();
                break;
            }
        }
    }
    // Every slot is filled: this ad is dropped and the request loop ends.
    if (slot == nullptr || !adNative) return;

    const NativeAd& ad = *adNative;
    if (RawImage* icon = slot->bigIcon.get()) {
        // The slot gets its own Image object rather than a pointer into the ad. Views left unset
        // are passed over.
        icon->texture = std::make_shared<const Image>(ad.GetIconTexture());
    }
    if (RawImage* choices = slot->smallIconChoice.get()) {
        choices->texture = std::make_shared<const Image>(ad.GetAdChoicesLogoTexture());
    }
    if (Text* text = slot->headline.get()) text->setText(ad.GetHeadlineText());
    if (Text* text = slot->advertiser.get()) text->setText(ad.GetAdvertiserText());
    if (Text* text = slot->cta.get()) text->setText(ad.GetCallToActionText());

    // Gives null for an unset view, so the five registrations below run in either case.
    auto objectOf = [](const auto& ref) -> GameObject* {
        return ref ? ref->gameObject() : nullptr;
    };
    adNative->RegisterIconImageGameObject(objectOf(slot->bigIcon));
    adNative->RegisterAdChoicesLogoGameObject(objectOf(slot->smallIconChoice));
    adNative->RegisterHeadlineTextGameObject(objectOf(slot->headline));
    adNative->RegisterCallToActionGameObject(objectOf(slot->cta));
    adNative->RegisterAdvertiserTextGameObject(objectOf(slot->advertiser));

    // Shown only after its contents are set, so the slot does not appear half filled.
    slot->SetActive(true);
    StartCoroutine(RequestAfterPlacing());
}

Routine NativeAdsAdLoader::RequestWhenAllowed() {
    // The condition is polled until it holds; a request made now goes through the dispatcher like
    // the first one.
    co_await WaitUntil{[] { return AdConsent::AllowsAds(); }};
    RequestNativeAd();
}

Routine NativeAdsAdLoader::RequestAfterPlacing() {
    co_await WaitForSeconds{kNextRequestDelay};
    RequestNativeAd();
}

}  // namespace tug
