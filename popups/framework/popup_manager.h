#pragma once
// PopupManager: the one popup service of the application, built on first use from the resource
// content/resources/PopupManager.json and reached through PopupManager::Get().
//
//   PopupManager::Get()->WhiteScreenTranslate(1.0f, 0.0f, [] { SwitchScreens(); });
//   if (PopupManager::Get()->GetHasPopUp()) return;   // a popup covers the screen
//
// It owns the popup canvas, the popup root (popups are built as its children; the dimming
// overlay is one of them, kept directly under the popup on top), the full-screen white mask of
// the screen transitions, the popup templates, the stack of the popup shown (at most one) and
// the queue of popups waiting for their turn.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/fmt/fmt.h>

#include "engine/core/content_error.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/template.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "popups/framework/base_popup.h"
#include "popups/framework/popup_event.h"

namespace tug {
class Canvas;
namespace UI {
class Image;
}
}  // namespace tug

namespace tug::PopupSystem {

class PopupManager : public Component {
  public:
    /// The resource the manager is built from (content/resources/<name>.json).
    static constexpr const char* kResourceName = "PopupManager";
    /// Overlay alpha of EnableFadeBackground.
    static constexpr float kFadeBackgroundAlpha = 0.6f;
    /// Hold at full white in WhiteScreenTranslate, seconds.
    static constexpr float kWhiteHold = 0.1f;

    // ---- fields, in declared order ----
    /// Raised with the popup each time a popup starts its show animation.
    PopupEventList EvtPopupOpen;
    /// Raised with the popup each time a popup has finished hiding (the manager's own
    /// HandlePopupClose is subscribed while it lives).
    PopupEventList EvtPopupClose;
    /// Raised by a click on the overlay with the popup at the top of the stack.
    PopupEventList EvtTouchOverlay;
    /// Draws every popup; its sorting order can be changed.
    Ref<Canvas> canvas;
    /// True: the overlay fades in under a popup that is shown; false: it fades out instead.
    bool usingDefaultTransparent = true;
    /// Declared for the designer; nothing reads it.
    std::string popupPath;
    Ease fadeInTweenType = Ease::OutQuad;
    Ease fadeOutTweenType = Ease::OutQuad;
    /// Seconds of each overlay fade.
    float fadeTweenTime = 0.25f;
    /// Overlay alpha reached by the fade-in, 0..1.
    float transparentAmount = 0.6f;
    /// The popup templates, searched in order by popup class.
    std::vector<std::shared_ptr<const Template>> prefabs;
    /// The dimming overlay, a child of the popup root.
    Ref<UI::Image> transparent;
    /// The full-screen white mask of WhiteScreenTranslate (not under the popup root).
    Ref<UI::Image> whiteMask;
    /// The overlay's transform, taken when the manager is created.
    Ref<Transform> mTransparentTrans;
    /// Popups shown, top = back; holds at most one.
    std::vector<Ref<BasePopup>> popupStacks;
    /// The popup root.
    Ref<Transform> parent;
    /// The canvas sorting order read when the manager is created.
    int defaultSortingOrder = 0;
    /// Popups waiting for their turn, first in first out.
    std::deque<Ref<BasePopup>> popupQueue;
    /// True while a popup occupies the popup root; other code reads it to ignore input.
    bool hasPopupShowing = false;
    /// The popup given the turn last by OderPopup; none once it has been destroyed.
    Ref<BasePopup> CurrentOrderPopup;
    /// The last sequence built by WhiteScreenTranslate.
    Sequence transitionSquences;

    // ---- access ----
    /// The manager, built from the resource "PopupManager" when there is none (never built,
    /// or destroyed). Throws ContentError when the resource is missing or bad.
    static PopupManager* Get();
    /// The live manager without building one; null when there is none.
    static PopupManager* Existing() { return mInstance.get(); }
    /// Instantiates content/resources/<name>.json at the top level of the active scene, names
    /// the object "[<name>]" and returns its T. Throws ContentError when the resource is missing
    /// or has no T.
    template <class T>
    static T* LoadResource(const std::string& name);
    /// Builds the first template of `prefabs` that is a T as a child of the popup root and
    /// returns its T. Throws ContentError when no template is a T.
    template <class T>
    T* CheckInstancePopupPrebab();
    template <class T>
    static T* CreateNewInstance() {
        return Get()->CheckInstancePopupPrebab<T>();
    }
    /// Returns the manager; Get()->Preload() makes sure it exists.
    PopupManager* Preload() { return mInstance.get(); }

    // ---- popups ----
    /// Gives `popup` the turn now (nothing showing and no ordered popup alive, or it is the
    /// ordered popup) or deactivates and queues it (once).
    void OderPopup(BasePopup* popup, bool closeWithOverlay, Callback onShowCompleted,
                   bool playClickSound);
    /// Re-places the overlay: under `topPopupTransform` and faded in (active), or under the last
    /// child that remains, faded out when only the overlay is left (not active).
    void ChangeTransparentOrder(Transform* topPopupTransform, bool active,
                                Callback onChangeComplete);
    /// Activates the overlay and fades its alpha to transparentAmount over fadeTweenTime.
    void ShowFade(Callback onShowComplete);
    /// Fades the overlay's alpha to 0 over fadeTweenTime, then deactivates it.
    void HideFade();
    /// Empty stack: fades the overlay out, clears hasPopupShowing and returns false. Otherwise
    /// hides the top popup and returns true.
    bool SequenceHidePopup();
    /// Hides the popup on the stack and fades the overlay out.
    void CloseAllPopup();
    /// Bound to the overlay's button: raises EvtTouchOverlay with the top popup (nothing when
    /// the stack is empty).
    void OnClickOverlay();
    bool GetHasPopUp() const { return hasPopupShowing; }
    void OnPopupOpen(BasePopup* popup) { EvtPopupOpen.Invoke(popup); }
    void OnPopupClose(BasePopup* popup) { EvtPopupClose.Invoke(popup); }

    // ---- canvas and overlay ----
    void SetSortingOrder(int order);
    void ResetOrder();
    /// Overlay colour black at alpha 0.6 (its active state is left alone).
    void EnableFadeBackground();
    /// Overlay colour black at alpha 0 (its active state is left alone).
    void DisableFadeBackground();
    /// Points the popup canvas at the current main camera.
    void UpdateCanvasCamera();
    /// Opens the settings popup through the opener set by the settings dialog's module.
    void OnSettingClick();
    /// What OnSettingClick runs (the settings popup's Open); set once at start-up.
    static void SetSettingsOpener(Callback opener) { settingsOpener_ = std::move(opener); }

    /// The white-screen transition: the mask is activated on top, waits `delay` seconds, fades
    /// in over duration / 2, runs `onComplete` at full white, holds 0.1 s, fades out over
    /// duration / 2 and is deactivated. Game time; a running transition is not stopped.
    void WhiteScreenTranslate(float duration, float delay, Callback onComplete);

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<PopupManager>& t);

  private:
    /// Lets the first live waiting popup in when a popup has finished hiding.
    void HandlePopupClose(BasePopup* popup);
    Tween FadeOverlay(float to, Ease ease);
    [[noreturn]] void FailNoTemplate(const std::string& typeName) const;
    /// True when the template's root holds a component of `type` (or of a type derived from it).
    static bool TemplateRootIs(const Template& t, const TypeInfo& type);

    static inline Ref<PopupManager> mInstance;
    static inline Callback settingsOpener_;
    /// Counts overlay fades: a fade-out only deactivates the overlay when no fade started after
    /// it (a popup shown during the last close's fade keeps its overlay).
    int fadeSerial_ = 0;
};

template <class T>
T* PopupManager::LoadResource(const std::string& name) {
    const std::string path = "resources/" + name;
    auto resource = Template::Load(path);
    GameObject* object = Instantiate(*resource, nullptr);
    object->setName(fmt::format("[{0}]", name));
    T* component = object->GetComponent<T>();
    if (component == nullptr) {
        const std::string typeName = TypeRegistry::Ensure<T>().name();
        DestroyImmediate(object);
        throw ContentError(resource->sourceName(), "", "the resource has no " + typeName);
    }
    return component;
}

template <class T>
T* PopupManager::CheckInstancePopupPrebab() {
    const TypeInfo& type = TypeRegistry::Ensure<T>();
    for (const auto& candidate : prefabs) {
        if (!candidate || !TemplateRootIs(*candidate, type)) continue;
        GameObject* object = Instantiate(*candidate, parent.get());
        return object->GetComponent<T>();
    }
    FailNoTemplate(type.name());
}

}  // namespace tug::PopupSystem
