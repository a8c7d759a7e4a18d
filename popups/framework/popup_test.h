#pragma once
// PopupTest: a popup with nothing of its own, for trying the framework. Closable by the overlay.
#include "engine/core/reflect.h"
#include "popups/framework/singleton_popup.h"

namespace tug::PopupSystem {

class PopupTest : public SingletonPopup<PopupTest> {
  public:
    /// Show(true, true, none).
    void Open();

    static void Reflect(TypeBuilder<PopupTest>& t);
};

}  // namespace tug::PopupSystem
