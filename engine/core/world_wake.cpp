// The World's answer to "when is the next frame due", for a window loop that sleeps while the
// screen is still.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace tug {
namespace {
// Refs whose component is gone are skipped, and a disabled or inactive component counts as still
// whatever its animating() says.
bool AnyAnimating(const std::vector<Ref<Component>>& items) {
    for (const Ref<Component>& ref : items) {
        const Component* c = ref.get();
        if (c != nullptr && c->enabled() && c->gameObject()->activeInHierarchy() &&
            c->animating()) {
            return true;
        }
    }
    return false;
}
}  // namespace

WakeTime World::NextWake() const {
    WakeTime wake;
    if (!startQueue_.empty()) wake.Now("components waiting to start");
    if (!sceneOps_.empty()) wake.Now("a scene loading or unloading");
    if (AnyAnimating(update_.items) || AnyAnimating(lateUpdate_.items)) {
        wake.Now("a component animating in its update");
    }
    // A pending destroy asks for a frame at its due game time rather than at once, so a delayed
    // one lets the loop sleep until then.
    for (const PendingDestroy& p : destroyQueue_) wake.AtGame(p.due);
    routines_.AddWake(wake);
    invokes_.AddWake(wake);
    for (const auto& system : systems_) system->AddWake(*this, wake);
    return wake;
}

double World::PassStillTime(double frameSeconds) {
    const double now = clock_->Now();
    // The last frameSeconds before now are left for the next frame to measure. With lastClock_
    // 10.0, now 10.5 and frameSeconds 0.1, still is 0.4 and lastClock_ becomes 10.4. A negative
    // frameSeconds counts as 0.
    const double still = std::max(0.0, now - lastClock_ - std::max(0.0, frameSeconds));
    if (still <= 0.0) return 0.0;
    lastClock_ += still;
    time_.time += still * time_.timeScale;
    time_.unscaledTime += still;
    time_.realtimeSinceStartup = lastClock_;
    return still;
}

}  // namespace tug
