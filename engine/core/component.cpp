/*
 * Drives a component's callbacks as it becomes active, inactive, enabled or disabled, and forwards
 * timed calls and routines to the current World. Awake runs once, on the first activation in an
 * active hierarchy; OnEnable and OnDisable then alternate, kept paired by enabledCalled_. Awake
 * and OnDisable may destroy the component, so the activation code holds on to its control block
 * and checks it before touching members again. Without a World, the scheduling calls have no
 * effect.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace tug {

TUG_COMPONENT(Component, Component)

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_ != nullptr ? gameObject_->transform() : nullptr;
}

// Returned by reference, so the fallback has to be a static rather than a temporary.
const std::string& Component::name() const {
    static const std::string empty;
    return gameObject_ != nullptr ? gameObject_->name() : empty;
}

const std::string& Component::tag() const {
    static const std::string untagged = "Untagged";
    return gameObject_ != nullptr ? gameObject_->tag() : untagged;
}

bool Component::CompareTag(std::string_view tag) const {
    return gameObject_ != nullptr && gameObject_->CompareTag(tag);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

// The flag changes even on a detached or dying component, but the callbacks are then skipped.
void Component::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (destroying_ || gameObject_ == nullptr) return;
    if (value) {
        RunActivate();
    } else if (enabledCalled_) {
        // Cleared before the call, so a nested deactivation inside OnDisable cannot run it twice.
        enabledCalled_ = false;
        OnDisable();
    }
}

void Component::RunActivate() {
    if (destroying_ || gameObject_ == nullptr || !gameObject_->activeInHierarchy()) return;
    const auto keep = control();
    // Awake does not depend on enabled_: a disabled component on an active object still gets it.
    if (!awoken_) {
        awoken_ = true;
        Awake();
        if (!keep->alive) return;
    }
    // Tested again because Awake may have disabled the component or deactivated its object. A
    // nested activation from Awake may also have run OnEnable already, which enabledCalled_
    // catches.
    if (enabled_ && !enabledCalled_ && !destroying_ && gameObject_->activeInHierarchy()) {
        enabledCalled_ = true;
        // Both flags are tested so that enabling the component again does not queue another start.
        if (!started_ && !startQueued_) {
            if (callbacks_ == 0) {
                started_ = true;  // nothing to start and nothing to call per frame
            } else {
                World::Current().QueueStart(this);
            }
        }
        OnEnable();
    }
}

void Component::RunDeactivate() {
    const auto keep = control();
    const bool objectActive = gameObject_ != nullptr && gameObject_->activeInHierarchy();
    if (enabledCalled_ && !(objectActive && enabled_)) {
        enabledCalled_ = false;
        OnDisable();
        if (!keep->alive) return;
    }
    // Routines stop when the object goes inactive, not when the component alone is disabled.
    if (gameObject_ != nullptr && !gameObject_->activeInHierarchy()) {
        if (World* world = World::CurrentOrNull()) world->routines().StopAll(this);
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    World* world = World::CurrentOrNull();
    // enabled_ is not tested, so a disabled component on an active object can start routines.
    if (world == nullptr || gameObject_ == nullptr || destroying_ ||
        !gameObject_->activeInHierarchy()) {
        if (world != nullptr) {
            world->Misuse("StartCoroutine: '" + name() +
                          "' is inactive, so the routine was not started; activate the object "
                          "first (routines of inactive objects never run)");
        }
        return {};
    }
    return world->routines().Start(std::move(routine), this, name());
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    if (World* world = World::CurrentOrNull()) world->routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (World* world = World::CurrentOrNull()) world->routines().StopAll(this);
}

namespace {
const MethodInfo* MethodFor(const Component& c, std::string_view method, const char* call) {
    const MethodInfo* info = c.type() != nullptr ? c.type()->FindMethod(method) : nullptr;
    if (info == nullptr) {
        const std::string typeName = c.type() != nullptr ? c.type()->name() : "component";
        Log::Warningf(
            "{}: {} has no method '{}'; register it with .method(\"{}\", ...) in {}::Reflect", call,
            typeName, method, method, typeName);
    }
    return info;
}
}  // namespace

void Component::Invoke(std::string_view method, float delay) {
    World* world = World::CurrentOrNull();
    if (world == nullptr || destroying_) return;
    const MethodInfo* info = MethodFor(*this, method, "Invoke");
    if (info == nullptr) return;
    // A repeat rate of 0 stands for a single call. The due time is summed in double: at time 10
    // with a delay of 1.5 the method is due at 11.5.
    world->invokes().Schedule(this, info, world->time().time + static_cast<double>(delay), 0.0f,
                              world->time().frameCount);
}

void Component::InvokeRepeating(std::string_view method, float delay, float repeatRate) {
    World* world = World::CurrentOrNull();
    if (world == nullptr || destroying_) return;
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(repeatRate > 0.0f)) {
        world->Misuse("InvokeRepeating: the repeat rate must be above 0; use Invoke for one call");
        return;
    }
    const MethodInfo* info = MethodFor(*this, method, "InvokeRepeating");
    if (info == nullptr) return;
    world->invokes().Schedule(this, info, world->time().time + static_cast<double>(delay),
                              repeatRate, world->time().frameCount);
}

void Component::CancelInvoke(std::string_view method) {
    if (World* world = World::CurrentOrNull()) world->invokes().Cancel(this, method);
}

bool Component::IsInvoking(std::string_view method) const {
    World* world = World::CurrentOrNull();
    return world != nullptr && world->invokes().IsInvoking(this, method);
}

}  // namespace tug
