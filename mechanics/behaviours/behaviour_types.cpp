/*
 * Names each level behaviour and feedback component in one function, so that a single call links
 * them all in.
 */
#include "mechanics/behaviours/behaviour_types.h"

#include "engine/core/reflect.h"

namespace tug {
// A new behaviour that content should be able to name needs its own TUG_USE_TYPE line here, and
// the list in the header's comment should grow with it.
void RegisterBehaviourTypes() {
    TUG_USE_TYPE(CowEatGrass);
    TUG_USE_TYPE(GiraffeEatGrass);
    TUG_USE_TYPE(Level24Catch);
    TUG_USE_TYPE(Level25Rope);
    TUG_USE_TYPE(Level26Arrow);
    TUG_USE_TYPE(Level26Bow);
    TUG_USE_TYPE(Level27Push);
    TUG_USE_TYPE(Level29Detect);
    TUG_USE_TYPE(Pants);
    TUG_USE_TYPE(Spawn);
    TUG_USE_TYPE(DisableInLevel);
    TUG_USE_TYPE(FirstStep);
    TUG_USE_TYPE(DelayDisplay);
    TUG_USE_TYPE(TextAnim);
    TUG_USE_TYPE(MoveTransform);
    TUG_USE_TYPE(TestOnMouse);
    TUG_USE_TYPE(ImpactFeedback);
    TUG_USE_TYPE(AnimalReaction);
    TUG_USE_TYPE(FingerHint);
    TUG_USE_TYPE(HangingToy);
    TUG_USE_TYPE(SwingSound);
    TUG_USE_TYPE(PopIn);
}
}  // namespace tug
