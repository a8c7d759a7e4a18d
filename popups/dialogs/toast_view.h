#pragma once
// ToastView: draws the toast on screen (Os::toasts().current()), as a phone shows its short
// messages: a dark rounded box with the text near the bottom of the screen, over everything,
// taking no touches. The toasts' queue counts itself down (Os::Update); the view only shows the
// one on screen and hides its box when there is none.
//
//   {"type": "ToastView", "box": {"ref": "box"}, "label": {"ref": "label"}}
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/ui/text.h"

namespace tug::PopupSystem {

class ToastView : public Component {
  public:
    /// The box shown while a toast is on screen.
    Ref<GameObject> box;
    /// Shows the toast's text.
    Ref<Text> label;

    void LateUpdate() override;
    static void Reflect(TypeBuilder<ToastView>& t);
};

}  // namespace tug::PopupSystem
