#pragma once
// PopupSelectLevel: the level list. Open builds one LevelItem per level of the catalogue into
// the scroll content, with a native-ad slot after every third item from the fourth on (after
// levels 4, 7, 10, ...), then moves the coming-soon item last and shows the popup. Every opening
// works on a fresh instance, so the content starts empty each time.
//
//   PopupSelectLevel::Get()->Open();
//
// The popup is the NativeAdsView the native-ad loader fills: its slots, in creation order.
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "monetisation/native_ads.h"
#include "popups/dialogs/dialog_template.h"
#include "popups/dialogs/level_item.h"
#include "popups/framework/singleton_popup.h"

namespace tug::PopupSystem {

class PopupSelectLevel : public SingletonPopup<PopupSelectLevel>, public NativeAdsView {
  public:
    static constexpr const char* kTemplate = "popups/PopupSelectLevel";
    /// The instance (built from content/popups/PopupSelectLevel.json when there is none).
    static PopupSelectLevel* Get() {
        EnsureDialogTemplate(kTemplate);
        return SingletonPopup::Get();
    }

    // ---- fields, in declared order (set in the template) ----
    /// Template of one level item.
    Ref<LevelItem> Item;
    /// Template of one native-ad slot; carries a NativeAds component.
    Ref<RectTransform> AdsItem;
    /// The coming-soon item, already inside the content.
    Ref<RectTransform> comingSoonItem;
    /// The scroll content that receives the items.
    Ref<RectTransform> RectContent;
    /// The ad slots made by Open, in creation order.
    std::vector<Ref<NativeAds>> nativeAds;

    /// Builds the list and shows the popup: Show(false, true, none).
    void Open();
    /// Click, interstitial opportunity "close_level", banner reload, hidden.
    void Close();
    void OnBackPressed() override { Close(); }

    const std::vector<Ref<NativeAds>>& NativeAdSlots() const override { return nativeAds; }

    static void Reflect(TypeBuilder<PopupSelectLevel>& t);

  private:
    /// The items and slots the last Open made.
    std::vector<Ref<GameObject>> built_;
};

}  // namespace tug::PopupSystem
