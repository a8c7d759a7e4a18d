#pragma once
// SingletonPopup<T>: gives the popup class T a static Get() that finds or builds its one
// instance. A concrete popup is always used as T::Get()->Open().
//
//   class PopupPause : public SingletonPopup<PopupPause> {
//     public:
//       void Open() { Show(false, true, nullptr); }
//   };
#include "engine/core/game_object.h"
#include "popups/framework/base_popup.h"
#include "popups/framework/popup_manager.h"

namespace tug::PopupSystem {

template <class T>
class SingletonPopup : public BasePopup {
  public:
    /// The instance: the one kept while its object lives, else an active T in the loaded
    /// scenes, else a new one built from the popup manager's templates.
    static T* Get() {
        if (!_instance) _instance = FindObjectOfType<T>();
        if (!_instance) _instance = PopupManager::Get()->CheckInstancePopupPrebab<T>();
        return _instance.get();
    }

    void Awake() override { BasePopup::Awake(); }

  private:
    static inline Ref<T> _instance;
};

}  // namespace tug::PopupSystem
