#pragma once
// NativeAds: one native-ad slot in the level list. It shows its loading placeholder (`load`)
// until the native-ad loader pours an ad into it: the ad's icon, ad-choices logo, headline,
// advertiser and call to action go into the five views, and the placeholder is hidden.
//
//   slot->SetActive(true);   // filled: the slot shows, its placeholder hides
//
// NativeAdsView is what the loader fills: a component (the level-select popup) that keeps its
// slots in order.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace tug {

class NativeAds : public Component {
  public:
    // ---- fields, in declared order (set in the slot's template) ----
    /// The ad's icon image.
    Ref<RawImage> bigIcon;
    /// The ad-choices logo.
    Ref<RawImage> smallIconChoice;
    Ref<Text> headline;
    Ref<Text> advertiser;
    /// The call to action.
    Ref<Text> cta;
    /// The slot has been filled.
    bool hasAD = false;
    /// The loading placeholder; while it is active the slot waits for an ad.
    Ref<GameObject> load;

    /// Sets the slot's object active or inactive; activating also marks the slot filled and
    /// hides the placeholder.
    void SetActive(bool isActive);
    /// Activates the slot's object when it has been filled.
    void CheckActive();
    /// The placeholder is up: the slot still waits for an ad.
    bool IsWaiting() const;

    static void Reflect(TypeBuilder<NativeAds>& t);
};

/// A holder of native-ad slots, filled in list order by NativeAdsAdLoader.
class NativeAdsView {
  public:
    virtual ~NativeAdsView() = default;
    /// The slots, in the order they were created.
    virtual const std::vector<Ref<NativeAds>>& NativeAdSlots() const = 0;
};

}  // namespace tug
