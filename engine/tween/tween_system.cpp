/*
 * Owns a tween manager, ticks it with the world's frame times and asks for a wake while a tween is
 * playing.
 */
#include "engine/tween/tween_system.h"

namespace tug {

TweenSystem::TweenSystem() : previous_(&TweenManager::Current()) {
    TweenManager::Bind(&manager_);
}

TweenSystem::~TweenSystem() {
    // Leaves the binding alone if another manager has been bound since.
    if (&TweenManager::Current() == &manager_) TweenManager::Bind(nullptr);
}

void TweenSystem::Animate(World& world) {
    const TimeState& t = world.time();
    manager_.Tick(t.deltaTime, t.unscaledDeltaTime);
}

void TweenSystem::AddWake(const World&, WakeTime& wake) const {
    if (manager_.AnyPlaying()) wake.Now("a tween");
}

}  // namespace tug
