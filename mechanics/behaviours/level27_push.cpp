/*
 * Starts a delayed tween towards another transform and raises an event from the tween's completion
 * callback.
 */
#include "mechanics/behaviours/level27_push.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/tween/shortcuts.h"

namespace tug {

TUG_COMPONENT(Level27Push, Component)

void Level27Push::Reflect(TypeBuilder<Level27Push>& t) {
    t.field("rectTransform", &Level27Push::rectTransform)
        .field("OnDone", &Level27Push::OnDone)
        .method("Active", &Level27Push::Active);
}

void Level27Push::Active() {
    Transform* destination = rectTransform.get();
    if (destination == nullptr) {
        Log::Warning("Level27Push on '" + name() + "' has no rectTransform to move to");
        return;
    }
    // The callback runs about 1.5 s later, so it holds a Ref and checks it instead of using a raw
    // `this`.
    Ref<Level27Push> self(this);
    // The destination is read once, at the call; moving `rectTransform` afterwards does not
    // redirect the push.
    DOLocalMove(transform(), destination->localPosition(), kPushDuration)
        .SetDelay(kPushDelay)
        .OnComplete([self] {
            if (Level27Push* push = self.get()) push->OnDone.Invoke();
        });
}

}  // namespace tug
