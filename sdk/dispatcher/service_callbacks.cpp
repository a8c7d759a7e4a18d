/*
 * Wraps each callback so that it runs only while the token it was posted under still exists.
 */
#include "sdk/dispatcher/service_callbacks.h"

#include "sdk/dispatcher/dispatcher.h"

namespace tug {

std::function<void()> ServiceCallbacks::Guard(std::function<void()> work) const {
    // Holding the token weakly lets destruction or CancelAll expire it; the queued work then still
    // takes its turn but does nothing.
    return [alive = std::weak_ptr<char>(alive_), work = std::move(work)] {
        if (alive.lock()) work();
    };
}

void ServiceCallbacks::Post(std::function<void()> work) const {
    if (work) Dispatcher::main().Enqueue(Guard(std::move(work)));
}

void ServiceCallbacks::After(double seconds, std::function<void()> work) const {
    if (work) Dispatcher::main().EnqueueAfter(seconds, Guard(std::move(work)));
}

double ServiceCallbacks::Now() const {
    return Dispatcher::main().Now();
}

}  // namespace tug
