#pragma once
// VeskRate: builds a rating panel from its template under a canvas and asks it to show itself.
// For a button binding; nothing in the game calls it.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"

namespace tug::Vesk::Rate {

class VeskRate : public Component {
  public:
    /// The rating panel's template (a RateManager on its root).
    std::shared_ptr<const Template> ratePrefab;
    /// Where the panel is built.
    Ref<Transform> canvasTrans;

    /// Instantiates ratePrefab under canvasTrans and calls ShowPopup(false) on its RateManager.
    void CallRatePopup();

    static void Reflect(TypeBuilder<VeskRate>& t);
};

}  // namespace tug::Vesk::Rate
