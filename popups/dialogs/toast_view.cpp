/*
 * Mirrors the current toast into a label and box each LateUpdate, writing only on a difference.
 */
#include "popups/dialogs/toast_view.h"

#include "engine/os/os.h"

namespace tug::PopupSystem {

TUG_COMPONENT(ToastView, Component)

void ToastView::Reflect(TypeBuilder<ToastView>& t) {
    t.field("box", &ToastView::box).field("label", &ToastView::label);
}

void ToastView::LateUpdate() {
    const ActiveToast* toast = Os::toasts().current();
    // Without a toast the old text stays; hiding the box covers it.
    if (label && toast != nullptr && label->text() != toast->text) label->setText(toast->text);
    if (box && box->activeSelf() != (toast != nullptr)) box->SetActive(toast != nullptr);
}

}  // namespace tug::PopupSystem
