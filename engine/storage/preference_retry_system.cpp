/*
 * Passes the frame hooks on to the bound or default preference store.
 */
#include "engine/storage/preference_retry_system.h"

#include "engine/storage/preference_store.h"

namespace tug {

// Also lets reads blocked by a lock resume, even with nothing waiting.
void PreferenceRetrySystem::PreUpdate(World&) {
    PlayerPrefs::RetryWaitingWrites();
}

// Store() creates the default store when none is bound.
void PreferenceRetrySystem::AddWake(const World&, WakeTime& wake) const {
    if (PlayerPrefs::Store().waitingCount() > 0) wake.Now("preference changes waiting to be saved");
}

}  // namespace tug
