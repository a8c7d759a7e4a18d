/*
 * Adds nothing to the inherited popup behaviour except an entry point that can be bound by name.
 */
#include "popups/framework/popup_test.h"

namespace tug::PopupSystem {

TUG_COMPONENT(PopupTest, BasePopup)

void PopupTest::Reflect(TypeBuilder<PopupTest>& t) {
    t.method("Open", &PopupTest::Open);
}

void PopupTest::Open() {
    Show(true, true, nullptr);
}

}  // namespace tug::PopupSystem
