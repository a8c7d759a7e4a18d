/*
 * Each call builds a new panel under the canvas and shows it through the RateManager found on it;
 * a missing template or manager is logged as an error.
 */
#include "popups/rate/vesk_rate.h"

#include "engine/log/log.h"
#include "popups/rate/rate_manager.h"

namespace tug::Vesk::Rate {

TUG_COMPONENT(VeskRate, Component)

void VeskRate::Reflect(TypeBuilder<VeskRate>& t) {
    t.field("ratePrefab", &VeskRate::ratePrefab)
        .field("canvasTrans", &VeskRate::canvasTrans)
        .method("CallRatePopup", &VeskRate::CallRatePopup);
}

void VeskRate::CallRatePopup() {
    // Tested first, because building the panel dereferences the template.
    if (!ratePrefab) {
        Log::Error("VeskRate: no rating panel template is set");
        return;
    }
    GameObject* panel = Instantiate(*ratePrefab, canvasTrans.get());
    if (auto* rate = panel->GetComponentInChildren<RateManager>(true)) {
        rate->ShowPopup(false);
    } else {
        Log::Errorf("VeskRate: the template {} has no RateManager", ratePrefab->sourceName());
    }
}

}  // namespace tug::Vesk::Rate
