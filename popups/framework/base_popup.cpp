#include "popups/framework/base_popup.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/log/trace.h"
#include "popups/framework/popup_manager.h"

namespace tug::PopupSystem {

void PlayClickSound() {
    if (SoundManager* sound = SoundManager::Get()) sound->PlayClickSound();
}

TUG_COMPONENT(BasePopup, Component)

void BasePopup::Reflect(TypeBuilder<BasePopup>& t) {
    t.field("showAnimationClip", &BasePopup::showAnimationClip)
        .field("hideAnimationClip", &BasePopup::hideAnimationClip)
        .field("canCloseWithOverlay", &BasePopup::canCloseWithOverlay)
        .method("Hide", std::function<void(BasePopup&)>([](BasePopup& p) { p.Hide(nullptr); }));
}

// ---- creation and teardown ----

void BasePopup::Awake() {
    isShowed = false;
    animator = GetComponent<Animator>();
    mTransform = transform();
    mSortOrder = transform()->GetSiblingIndex();
    refStacks = PopupManager::Get();
}

void BasePopup::OnDisable() {
    if (canCloseWithOverlay) UnsubscribeOverlay();
}

void BasePopup::OnDestroy() {
    if (canCloseWithOverlay) UnsubscribeOverlay();
}

std::vector<Ref<BasePopup>>* BasePopup::Stack() const {
    PopupManager* manager = refStacks.get();
    return manager != nullptr ? &manager->popupStacks : nullptr;
}

void BasePopup::SubscribeOverlay() {
    Ref<BasePopup> self(this);
    PopupManager::Get()->EvtTouchOverlay.Subscribe(instanceId(), [self](BasePopup* pop) {
        if (BasePopup* popup = self.get()) popup->HandleCloseByOverlay(pop);
    });
}

void BasePopup::UnsubscribeOverlay() {
    // Never builds a manager: without one there is nothing to unsubscribe from.
    if (PopupManager* manager = PopupManager::Existing()) {
        manager->EvtTouchOverlay.Unsubscribe(instanceId());
    }
}

Routine BasePopup::AfterRealtime(float seconds, void (BasePopup::*step)()) {
    co_await WaitForSecondsRealtime{seconds};
    (this->*step)();
}

float BasePopup::HideClipLength() const {
    if (!animator || !hideAnimationClip) return 0.0f;
    return animator->ClipLength(hideAnimationClip.get());
}

// ---- show ----

void BasePopup::Show(bool closeWithOverlay, bool playClickSound, Callback onShowCompleted) {
    if (playClickSound) PlayClickSound();

    // The show-completed action: the queue's callback first, then the caller's.
    Ref<BasePopup> self(this);
    Callback action = [self, onShowCompleted]() {
        if (BasePopup* popup = self.get(); popup != nullptr && popup->queueCompleteCallback) {
            const Callback queued = popup->queueCompleteCallback;
            queued();
        }
        if (onShowCompleted) onShowCompleted();
    };

    if (isShowed) {
        // Replay: the stored callbacks, the overlay rule and its subscription stay; the new
        // action is dropped.
        if (animator && showAnimationClip) {
            animator->Play(showAnimationClip->name);
            StartCoroutine(AfterRealtime(showAnimationClip->length, &BasePopup::OnShowFinish));
        }
        PopupManager::Get()->ChangeTransparentOrder(mTransform.get(), true, nullptr);
        return;
    }

    showCompletedCallback = std::move(action);
    hideCompletedCallback = nullptr;
    canCloseWithOverlay = closeWithOverlay;
    isShowed = true;
    Trace::Emit("popup", {{"event", "show"}, {"name", gameObject()->name()}});
    float waitTime = 0.0f;

    // Every popup on the stack animates out and is destroyed on its own; this one waits for
    // the longest time their hide clips may take.
    if (std::vector<Ref<BasePopup>>* stack = Stack()) {
        while (!stack->empty()) {
            Ref<BasePopup> top = stack->back();
            stack->pop_back();
            if (!top) continue;
            // A popup hidden under another one is not drawn: it takes no time to go.
            if (top->transform()->childCount() == 0 ||
                top->transform()->GetChild(0)->gameObject()->activeSelf()) {
                waitTime += top->HideClipLength();
            }
            top->Hide(nullptr);
        }
    }

    if (std::vector<Ref<BasePopup>>* stack = Stack()) {
        if (std::find(stack->begin(), stack->end(), Ref<BasePopup>(this)) == stack->end()) {
            stack->push_back(this);
        }
        // One past the top popup's order: in effect drawn above all its siblings.
        if (BasePopup* top = stack->back().get()) ChangeSortOrder(top->SortOrder() + 1);
    }

    if (waitTime == 0.0f) {
        AnimateIn();
    } else {
        if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(false);
        StartCoroutine(AfterRealtime(waitTime, &BasePopup::AnimateIn));
    }

    if (canCloseWithOverlay) SubscribeOverlay();
}

void BasePopup::ShowOver(bool closeWithOverlay, bool playClickSound, Callback onShowCompleted) {
    std::vector<Ref<BasePopup>>* stack = Stack();
    BasePopup* below = stack != nullptr && !stack->empty() ? stack->back().get() : nullptr;
    if (isShowed || below == nullptr || below == this || !below->IsShowed()) {
        Show(closeWithOverlay, playClickSound, std::move(onShowCompleted));
        return;
    }
    under_ = below;
    below->SetContentActive(false);
    // Off the stack for the time of the show, which hides whatever the stack holds; then back,
    // under this one.
    stack->pop_back();
    Show(closeWithOverlay, playClickSound, std::move(onShowCompleted));
    if (std::vector<Ref<BasePopup>>* after = Stack()) {
        after->insert(after->empty() ? after->end() : after->end() - 1, under_);
    }
}

void BasePopup::SetContentActive(bool active) {
    if (transform()->childCount() > 0) transform()->GetChild(0)->gameObject()->SetActive(active);
}

void BasePopup::OnBackPressed() {
    PlayClickSound();
    Hide(nullptr);
}

void BasePopup::AnimateIn() {
    SetContentActive(true);
    PopupManager* manager = PopupManager::Get();
    if (animator && showAnimationClip) {
        StartCoroutine(
            AfterRealtime(animator->ClipLength(showAnimationClip.get()), &BasePopup::OnShowFinish));
        animator->Play(showAnimationClip->name);
        manager->ChangeTransparentOrder(mTransform.get(), true, nullptr);
    } else {
        // The popup counts as shown when the overlay's fade-in completes.
        Ref<BasePopup> self(this);
        manager->ChangeTransparentOrder(mTransform.get(), true, [self] {
            if (BasePopup* popup = self.get()) popup->OnShowFinish();
        });
    }
    manager->OnPopupOpen(this);
}

void BasePopup::OnShowFinish() {
    if (!showCompletedCallback) return;
    // A copy: the callback may hide and destroy this popup while it runs.
    const Callback callback = showCompletedCallback;
    callback();
}

// ---- hide ----

void BasePopup::Hide(Callback onHideCompleted) {
    hideCompletedCallback = std::move(onHideCompleted);
    if (!isShowed) return;
    isShowed = false;
    Trace::Emit("popup", {{"event", "hide"}, {"name", gameObject()->name()}});
    const bool closedByOverlay = canCloseWithOverlay;
    const std::uint64_t key = instanceId();
    if (animator && hideAnimationClip) {
        animator->Play(hideAnimationClip->name);
        StartCoroutine(AfterRealtime(hideAnimationClip->length, &BasePopup::DestroyPopup));
    } else {
        DestroyPopup();  // this popup may be gone from here on: only locals below
    }
    if (closedByOverlay) {
        if (PopupManager* manager = PopupManager::Existing()) {
            manager->EvtTouchOverlay.Unsubscribe(key);
        }
    }
}

void BasePopup::DestroyPopup() {
    if (std::vector<Ref<BasePopup>>* stack = Stack()) {
        // Not always the top: a popup under another one may be hidden first.
        if (auto it = std::find(stack->begin(), stack->end(), Ref<BasePopup>(this));
            it != stack->end()) {
            stack->erase(it);
        }
    }
    Ref<PopupManager> manager = PopupManager::Get();
    // The manager's HandlePopupClose lets the next waiting popup in.
    manager->OnPopupClose(this);

    // Taken before the object goes: nothing of this popup is touched after DestroyImmediate.
    const Callback onHidden = hideCompletedCallback;
    const Ref<Transform> ownTransform = mTransform;
    const Ref<BasePopup> under = under_;
    if (gameObject()->activeSelf()) DestroyImmediate(gameObject());

    if (onHidden) onHidden();
    if (PopupManager* live = manager.get()) {
        live->ChangeTransparentOrder(ownTransform.get(), false, nullptr);
        live->ResetOrder();
    }
    // The popup this one was shown over comes back as it was.
    if (BasePopup* back = under.get(); back != nullptr && back->IsShowed()) {
        back->SetContentActive(true);
    }
}

// ---- queue, overlay, order ----

void BasePopup::Queue(bool /*closeWithOverlay*/, Callback onShowCompleted,
                      bool /*playClickSound*/) {
    queueCompleteCallback = std::move(onShowCompleted);
    PopupManager::Get()->OderPopup(this, false, nullptr, true);
}

void BasePopup::HandleCloseByOverlay(BasePopup* pop) {
    if (pop != this) return;
    PlayClickSound();
    Hide(nullptr);
}

void BasePopup::ChangeSortOrder(int newSortOrder) {
    if (newSortOrder == -1) return;
    if (Transform* own = mTransform.get()) own->SetSiblingIndex(newSortOrder);
    mSortOrder = newSortOrder;
}

}  // namespace tug::PopupSystem
