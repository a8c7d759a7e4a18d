/*
 * Builds the level list from LevelManager's catalogue on each Open and hides it again through
 * Close or through a picked item. The private list of built objects tells the next Open what to
 * destroy, while nativeAds is what the ad loader sees through NativeAdSlots. Both are emptied and
 * refilled together, so the loader is not offered slots of an earlier list.
 */
#include "popups/dialogs/popup_select_level.h"

#include "audio/sound_manager.h"
#include "game/level_manager.h"
#include "monetisation/ads_manager.h"
#include "monetisation/google_mobile_ads_manager.h"

namespace tug::PopupSystem {

TUG_COMPONENT(PopupSelectLevel, BasePopup)

void PopupSelectLevel::Reflect(TypeBuilder<PopupSelectLevel>& t) {
    t.field("Item", &PopupSelectLevel::Item)
        .field("AdsItem", &PopupSelectLevel::AdsItem)
        .field("comingSoonItem", &PopupSelectLevel::comingSoonItem)
        .field("RectContent", &PopupSelectLevel::RectContent)
        .field("nativeAds", &PopupSelectLevel::nativeAds)
        .method("Open", &PopupSelectLevel::Open)
        .method("Close", &PopupSelectLevel::Close);
}

void PopupSelectLevel::Open() {
    LevelManager* levels = LevelManager::Get();
    Transform* content = RectContent.get();
    // Opening a list that is still up builds it anew rather than adding a second copy.
    for (const Ref<GameObject>& built : built_) {
        if (GameObject* object = built.get()) DestroyImmediate(object);
    }
    built_.clear();
    nativeAds.clear();
    // If the catalogue, the content or the item template is missing, the list stays empty but the
    // popup is still shown.
    if (levels != nullptr && levels->Data && content != nullptr && Item) {
        const std::vector<Level>& list = levels->Data->Levels;
        Ref<PopupSelectLevel> self(this);
        for (std::size_t i = 0; i < list.size(); ++i) {
            LevelItem* item = Instantiate(Item.get(), content);
            built_.emplace_back(item->gameObject());
            // Index 0 becomes level 1. The callback hides the popup once the item has started its
            // level.
            item->Set(static_cast<int>(i) + 1, list[i].LevelIcon, [self] {
                if (self) self->Hide(nullptr);
            });
            // The test on 0 is needed because 0 % 3 is also 0 and would put a slot after level 1.
            // With seven levels the slots follow levels 4 and 7, so one can end the list.
            if (i != 0 && i % 3 == 0 && AdsItem) {
                RectTransform* slot = Instantiate(AdsItem.get(), content);
                // Switched on explicitly, so the slot template itself may be authored inactive.
                slot->gameObject()->SetActive(true);
                built_.emplace_back(slot->gameObject());
                if (auto* ads = slot->GetComponent<NativeAds>()) nativeAds.emplace_back(ads);
            }
        }
    }
    // The new items were added behind the coming-soon item, which was already in the content, so
    // it is moved only now.
    if (RectTransform* soon = comingSoonItem.get()) soon->SetAsLastSibling();
    Show(false, true, nullptr);
}

void PopupSelectLevel::Close() {
    if (SoundManager* sound = SoundManager::Existing()) sound->PlayClickSound();
    Ref<PopupSelectLevel> self(this);
    auto done = [self] {
        if (GoogleMobileAdsManager::instance) GoogleMobileAdsManager::instance->LoadBannerAds();
        if (self) self->Hide(nullptr);
    };
    if (AdsManager::instance) {
        AdsManager::instance->ShowAdUnit(done, "close_level", nullptr, false);
    } else {
        done();
    }
}

}  // namespace tug::PopupSystem
