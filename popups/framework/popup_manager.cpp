/*
 * Gives popups their turn one at a time, keeps a dimming overlay under the one on top and plays
 * the white-screen transition. A popup enters through OderPopup, which shows or queues it; when
 * one has finished hiding, EvtPopupClose reaches HandlePopupClose, which lets the next waiting
 * popup in. ChangeTransparentOrder moves and fades the overlay and sets hasPopupShowing, which
 * OderPopup reads for its choice. Awake must run first, since it makes the close subscription and
 * records the overlay's transform and the default sorting order.
 */
#include "popups/framework/popup_manager.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace tug::PopupSystem {

// Checks the root's own components, then follows the root into the template it nests, and so on. A
// template whose root nests another one whose root holds the type therefore matches at depth 1.
// Children are not searched, in line with CheckInstancePopupPrebab, which takes the component from
// the root object. The limit of 32 levels ends the walk even if the nesting forms a loop.
bool PopupManager::TemplateRootIs(const Template& t, const TypeInfo& type) {
    const TemplateNode* node = &t.root();
    for (int depth = 0; node != nullptr && depth < 32; ++depth) {
        for (const TemplateComponent& c : node->components) {
            if (c.type != nullptr && c.type->IsA(type)) return true;
        }
        node = node->nested ? &node->nested->root() : nullptr;
    }
    return false;
}

TUG_COMPONENT(PopupManager, Component)

void PopupManager::Reflect(TypeBuilder<PopupManager>& t) {
    // The strings are the names under which the members are reached from data, so renaming one
    // means changing the data too. SequenceHidePopup goes through a lambda that drops its bool
    // result.
    t.field("canvas", &PopupManager::canvas)
        .field("usingDefaultTransparent", &PopupManager::usingDefaultTransparent)
        .field("popupPath", &PopupManager::popupPath)
        .field("fadeInTweenType", &PopupManager::fadeInTweenType)
        .field("fadeOutTweenType", &PopupManager::fadeOutTweenType)
        .field("fadeTweenTime", &PopupManager::fadeTweenTime)
        .field("transparentAmount", &PopupManager::transparentAmount)
        .field("prefabs", &PopupManager::prefabs)
        .field("transparent", &PopupManager::transparent)
        .field("whiteMask", &PopupManager::whiteMask)
        .field("parent", &PopupManager::parent)
        .method("OnClickOverlay", &PopupManager::OnClickOverlay)
        .method("OnSettingClick", &PopupManager::OnSettingClick)
        .method("CloseAllPopup", &PopupManager::CloseAllPopup)
        .method("SequenceHidePopup",
                std::function<void(PopupManager&)>([](PopupManager& m) { m.SequenceHidePopup(); }))
        .method("HideFade", &PopupManager::HideFade)
        .method("SetSortingOrder", &PopupManager::SetSortingOrder)
        .method("ResetOrder", &PopupManager::ResetOrder)
        .method("EnableFadeBackground", &PopupManager::EnableFadeBackground)
        .method("DisableFadeBackground", &PopupManager::DisableFadeBackground)
        .method("UpdateCanvasCamera", &PopupManager::UpdateCanvasCamera);
}

// ---- access and lifetime ----

PopupManager* PopupManager::Get() {
    // The reference turns empty when the manager's object is destroyed, so the next call builds a
    // new one.
    if (!mInstance) mInstance = LoadResource<PopupManager>(kResourceName);
    return mInstance.get();
}

void PopupManager::Awake() {
    mInstance = this;
    if (transparent) mTransparentTrans = transparent->transform();
    if (canvas) defaultSortingOrder = canvas->sortingOrder;
    // The handler holds a Ref, not a bare this, so it does nothing once the manager is gone. Its
    // key is the instance id, the same one OnDestroy unsubscribes.
    Ref<PopupManager> self(this);
    EvtPopupClose.Subscribe(instanceId(), [self](BasePopup* popup) {
        if (PopupManager* manager = self.get()) manager->HandlePopupClose(popup);
    });
}

void PopupManager::OnDestroy() {
    EvtPopupClose.Unsubscribe(instanceId());
}

// Must end in a throw: CheckInstancePopupPrebab has no return after calling it.
void PopupManager::FailNoTemplate(const std::string& typeName) const {
    throw ContentError(
        "resources/" + std::string(kResourceName), "prefabs",
        "no popup template is a " + typeName + "; add its template to the manager's prefabs");
}

// ---- popups ----

void PopupManager::OderPopup(BasePopup* popup, bool closeWithOverlay, Callback onShowCompleted,
                             bool playClickSound) {
    if (popup == nullptr) return;
    // Both tests are needed: hasPopupShowing is set by ChangeTransparentOrder, so it also covers a
    // popup that came up without passing through here.
    if (!hasPopupShowing && !CurrentOrderPopup) {
        CurrentOrderPopup = popup;
        popup->Show(closeWithOverlay, playClickSound, std::move(onShowCompleted));
    } else if (popup == CurrentOrderPopup.get()) {
        popup->Show(closeWithOverlay, playClickSound, std::move(onShowCompleted));
    } else {
        // Another popup has the turn. This one is only remembered, not its show arguments:
        // HandlePopupClose later shows it with its own fixed ones and no completion callback.
        popup->gameObject()->SetActive(false);
        const Ref<BasePopup> ref(popup);
        if (std::find(popupQueue.begin(), popupQueue.end(), ref) == popupQueue.end()) {
            popupQueue.push_back(ref);
        }
    }
}

void PopupManager::HandlePopupClose(BasePopup* popup) {
    // A popup shown over another one gives the turn back to that one, not to the queue.
    if (popup != nullptr && popup->PopupUnder() != nullptr) return;
    // A waiting popup destroyed meanwhile gives its turn to the one after it.
    while (!popupQueue.empty()) {
        // Taken off the queue before it is shown, so a close raised during Show already finds the
        // queue without it. With a destroyed A, then B and C waiting, one close drops A, shows B
        // and leaves C for the next close.
        Ref<BasePopup> next = popupQueue.front();
        popupQueue.pop_front();
        if (!next) continue;
        // OderPopup deactivated it when it was queued, so it has to be activated before it can be
        // shown.
        next->gameObject()->SetActive(true);
        next->Show(false, true, nullptr);
        return;
    }
}

bool PopupManager::SequenceHidePopup() {
    if (popupStacks.empty()) {
        HideFade();
        hasPopupShowing = false;
        return false;
    }
    if (BasePopup* top = popupStacks.back().get()) top->Hide(nullptr);
    return true;
}

void PopupManager::CloseAllPopup() {
    if (!popupStacks.empty()) {
        // Only the top popup is told to hide; popups in popupQueue stay there.
        if (BasePopup* top = popupStacks.back().get()) top->Hide(nullptr);
    }
    HideFade();
}

void PopupManager::OnClickOverlay() {
    // The overlay can still be clicked while it fades out after the last popup: nothing to
    // close then.
    if (popupStacks.empty()) return;
    EvtTouchOverlay.Invoke(popupStacks.back().get());
}

// ---- overlay ----

void PopupManager::ChangeTransparentOrder(Transform* topPopupTransform, bool active,
                                          Callback onChangeComplete) {
    Transform* overlay = mTransparentTrans.get();
    if (active) {
        if (overlay != nullptr && topPopupTransform != nullptr) {
            // Directly under the popup: with the popup at index 3 and the overlay at 1, the
            // overlay moves to 2.
            overlay->SetSiblingIndex(topPopupTransform->GetSiblingIndex() - 1);
        }
        if (usingDefaultTransparent) {
            // The only route on which onChangeComplete is called, and only once the fade-in has
            // completed.
            ShowFade([done = std::move(onChangeComplete)] {
                if (done) done();
            });
        } else {
            HideFade();
        }
        hasPopupShowing = true;
        return;
    }
    Transform* root = parent.get();
    // The overlay is itself a child of the root, so fewer than two children means no popup is
    // left.
    if (root == nullptr || root->childCount() < 2) {
        HideFade();
        hasPopupShowing = false;
    } else {
        // With three children the overlay goes to index 1, directly under the last child at index
        // 2.
        if (overlay != nullptr) overlay->SetSiblingIndex(root->childCount() - 2);
        hasPopupShowing = true;
    }
}

// The fade starts from the alpha the overlay has at that moment, so reversing a half-done fade
// does not jump. Callers must check `transparent` first, because the link needs its game object.
Tween PopupManager::FadeOverlay(float to, Ease ease) {
    Ref<UI::Image> image = transparent;
    return DOTween::To([image] { return image ? image->color.a : 0.0f; },
                       [image](float a) {
                           if (UI::Image* live = image.get()) live->color.a = a;
                       },
                       to, fadeTweenTime)
        .SetEase(ease)
        .SetTarget(image.get())
        .SetLink(image->gameObject());
}

void PopupManager::ShowFade(Callback onShowComplete) {
    if (!transparent) return;
    ++fadeSerial_;
    transparent->gameObject()->SetActive(true);
    FadeOverlay(transparentAmount, fadeInTweenType).OnComplete([done = std::move(onShowComplete)] {
        if (done) done();
    });
}

void PopupManager::HideFade() {
    if (!transparent) return;
    // If this fade-out takes serial 5 and a ShowFade then raises the counter to 6, the completion
    // below sees 5 against 6 and leaves the overlay active. The counter also moves on a second
    // HideFade, so only the latest fade-out deactivates.
    const int serial = ++fadeSerial_;
    Ref<PopupManager> self(this);
    FadeOverlay(0.0f, fadeOutTweenType).OnComplete([self, serial] {
        PopupManager* manager = self.get();
        if (manager == nullptr || serial != manager->fadeSerial_) return;
        if (UI::Image* image = manager->transparent.get()) image->gameObject()->SetActive(false);
    });
}

// ---- canvas ----

void PopupManager::SetSortingOrder(int order) {
    if (canvas) canvas->sortingOrder = order;
}

void PopupManager::ResetOrder() {
    SetSortingOrder(defaultSortingOrder);
}

void PopupManager::EnableFadeBackground() {
    // Written straight to the image, without a fade: a fade still running overwrites this alpha on
    // its next step.
    if (transparent) transparent->color = {0.0f, 0.0f, 0.0f, kFadeBackgroundAlpha};
}

void PopupManager::DisableFadeBackground() {
    if (transparent) transparent->color = {0.0f, 0.0f, 0.0f, 0.0f};
}

void PopupManager::UpdateCanvasCamera() {
    if (canvas) canvas->worldCamera = Camera::main();
}

void PopupManager::OnSettingClick() {
    if (!settingsOpener_) {
        Log::Warning("PopupManager: no settings popup is registered; OnSettingClick does nothing");
        return;
    }
    // Runs a copy, so the opener may itself call SetSettingsOpener without destroying the function
    // being executed.
    const Callback opener = settingsOpener_;
    opener();
}

// ---- white-screen transition ----

void PopupManager::WhiteScreenTranslate(float duration, float delay, Callback onComplete) {
    Ref<UI::Image> mask = whiteMask;
    if (!mask) {
        Log::Warning("PopupManager: no white mask; the transition completes at once");
        // Callers switch screens in onComplete, so it has to run even with no mask to hide the
        // switch.
        if (onComplete) onComplete();
        return;
    }
    mask->gameObject()->SetActive(true);
    mask->transform()->SetAsLastSibling();
    auto fade = [mask](float to, float seconds) {
        return DOTween::To([mask] { return mask ? mask->color.a : 0.0f; },
                           [mask](float a) {
                               if (UI::Image* live = mask.get()) live->color.a = a;
                           },
                           to, seconds)
            .SetEase(Ease::Linear);
    };
    // With duration 1 and delay 0 the mask is white at 0.5 s, where onComplete runs, starts fading
    // at 0.6 s and is deactivated at 1.1 s. The link ends the sequence if the mask's object is
    // destroyed, and a pending onComplete is then not run.
    Sequence sequence = DOTween::Sequence();
    if (delay != 0.0f) sequence.AppendInterval(delay);
    sequence.Append(fade(1.0f, duration * 0.5f))
        .AppendCallback([done = std::move(onComplete)] {
            if (done) done();
        })
        .AppendInterval(kWhiteHold)
        .Append(fade(0.0f, duration * 0.5f))
        .AppendCallback([mask] {
            if (UI::Image* live = mask.get()) live->gameObject()->SetActive(false);
        })
        .SetLink(mask->gameObject());
    transitionSquences = sequence;
}

}  // namespace tug::PopupSystem
