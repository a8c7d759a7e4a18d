/*
 * Opening binds the star and rate buttons; both paths end in I_Rate, which may open the store page
 * and then hides the popup. A star press goes through I_Choose first, which repaints the stars.
 * The routines share rateCount, the index of the last star chosen.
 */
#include "popups/rate/rate_us.h"

#include "audio/sound_manager.h"
#include "engine/os/os.h"
#include "engine/storage/preference_store.h"

namespace tug::PopupSystem {

TUG_COMPONENT(RateUs, BasePopup)

void RateUs::Reflect(TypeBuilder<RateUs>& t) {
    t.field("btnArray", &RateUs::btnArray)
        .field("imgArray", &RateUs::imgArray)
        .field("goldStar", &RateUs::goldStar)
        .field("silverStar", &RateUs::silverStar)
        .field("btnRate", &RateUs::btnRate)
        .field("iosId", &RateUs::iosId)
        .method("Open", &RateUs::Open)
        .method("RateForUs", &RateUs::RateForUs)
        .method("OnChooseStar", &RateUs::OnChooseStar)
        .method("OnRateClick", &RateUs::OnRateClick);
}

namespace {

void Click() {
    if (SoundManager* sound = SoundManager::Existing()) sound->PlayClickSound();
}

}  // namespace

void RateUs::Open() {
    PlayerPrefs::SetInt(kRateKey, 1);
    Ref<RateUs> self(this);
    for (std::size_t i = 0; i < btnArray.size(); ++i) {
        if (!btnArray[i]) continue;
        const int star = static_cast<int>(i);
        btnArray[i]->onClick.AddListener([self, star] {
            if (self) self->OnChooseStar(star);
        });
    }
    if (btnRate) {
        btnRate->onClick.AddListener([self] {
            if (self) self->OnRateClick();
        });
    }
    // Taken before the popup is shown, because I_Rate appends it to the store address.
    androidId = Os::appInfo().identifier();
    Show(true, true, nullptr);
}

void RateUs::RateForUs(int count) {
    rateCount = count;
    StartCoroutine(I_Rate(rateCount));
}

void RateUs::OnChooseStar(int k) {
    Click();
    rateCount = k;
    StartCoroutine(I_Choose());
}

void RateUs::OnRateClick() {
    Click();
    StartCoroutine(I_Rate(rateCount));
}

Routine RateUs::I_Choose() {
    for (std::size_t i = 0; i < imgArray.size(); ++i) {
        if (UI::Image* picture = imgArray[i].get()) {
            // Each star is repainted either way, so a lower choice turns gold stars silver again.
            picture->sprite = static_cast<int>(i) <= rateCount ? goldStar : silverStar;
        }
        co_await WaitForSeconds{0.1f};
    }
    StartCoroutine(I_Rate(rateCount));
    // Enabled only after the last star has been painted.
    if (Button* rate = btnRate.get()) rate->setInteractable(true);
}

Routine RateUs::I_Rate(int count) {
    // Counts start at 0, so 4 is the fifth star.
    if (count >= 4) Os::urls().OpenURL(kMarketDetails + androidId);
    // The fifth star waits 4 x 0.1 + 0.5 = 0.9 s, so the popup hides after 1.05 s in all; the
    // first star takes 0.65 s.
    co_await WaitForSeconds{static_cast<float>(count) * 0.1f + 0.5f};
    co_await WaitForSeconds{0.15f};
    Hide(nullptr);
}

}  // namespace tug::PopupSystem
