#pragma once
// RateUs: a five-star popup of the popup framework. Choosing a star lights the stars up to it
// one after another (0.1 s apart), then runs the rate routine: the fifth star opens the store
// page, and the popup hides (star index x 0.1 + 0.5 s, then 0.15 s later). Nothing in the game
// opens it; it is there for a button binding: RateUs::Get()->Open().
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/render/sprite.h"
#include "engine/routine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "popups/dialogs/dialog_template.h"
#include "popups/framework/singleton_popup.h"

namespace tug::PopupSystem {

class RateUs : public SingletonPopup<RateUs> {
  public:
    static constexpr const char* kTemplate = "popups/RateUs";
    /// Preference key set to 1 whenever the popup opens.
    static constexpr const char* kRateKey = "rate";
    /// The store page address for the top rating, followed by the application identifier.
    static constexpr const char* kMarketDetails = "market://details?id=";

    /// The instance (built from content/popups/RateUs.json when there is none).
    static RateUs* Get() {
        EnsureDialogTemplate(kTemplate);
        return SingletonPopup::Get();
    }

    // ---- fields, in declared order (set in the template) ----
    /// The five star buttons, star 1 first.
    std::vector<Ref<Button>> btnArray;
    /// The star pictures, same order.
    std::vector<Ref<UI::Image>> imgArray;
    std::shared_ptr<Sprite> goldStar;
    std::shared_ptr<Sprite> silverStar;
    Ref<Button> btnRate;
    /// The application identifier, taken at Open.
    std::string androidId;
    /// Declared; not read.
    std::string iosId;
    /// The chosen star, from 0.
    int rateCount = 0;

    /// Stores "rate" = 1, binds the stars and the rate button, takes the identifier and shows the
    /// popup closable by the overlay.
    void Open();
    /// Stores `count` and starts the rate routine with it.
    void RateForUs(int count);
    /// Star `k` (0..4) chosen: click, then the stars light up and the rate routine starts.
    void OnChooseStar(int k);
    /// The rate button: click, then the rate routine with the chosen star.
    void OnRateClick();

    static void Reflect(TypeBuilder<RateUs>& t);

  private:
    Routine I_Choose();
    Routine I_Rate(int count);
};

}  // namespace tug::PopupSystem
