#include "mechanics/behaviours/level24_catch.h"

#include "engine/core/game_object.h"

namespace tug {

TUG_COMPONENT(Level24Catch, Component)

void Level24Catch::Reflect(TypeBuilder<Level24Catch>& t) {
    t.field("OnDone", &Level24Catch::OnDone);
}

void Level24Catch::OnCollisionEnter2D(const Collision2D& /*collision*/) {
    Ref<Level24Catch> self(this);
    // Linked to the catch: a level thrown away with a call pending raises nothing.
    countTween = DOVirtual::DelayedCall(kHoldSeconds, [self] {
                     if (Level24Catch* hold = self.get()) hold->OnDone.Invoke();
                 }).SetLink(gameObject());
}

void Level24Catch::OnCollisionExit2D(const Collision2D& /*collision*/) {
    if (countTween.IsActive()) countTween.Kill(false);
}

}  // namespace tug
