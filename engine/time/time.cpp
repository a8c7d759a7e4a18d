/*
 * Holds the pointer behind Time's accessors, with a fallback state while none is bound.
 */
#include "engine/time/time.h"

namespace tug {
namespace {
TimeState gUnboundState;
TimeState* gBound = nullptr;
}  // namespace

TimeState& Time::state() {
    return gBound != nullptr ? *gBound : gUnboundState;
}
void Time::Bind(TimeState* state) {
    gBound = state;
}

}  // namespace tug
