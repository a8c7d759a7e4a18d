#include "engine/storage/preference_retry_system.h"

#include "engine/storage/preference_store.h"

namespace tug {

void PreferenceRetrySystem::PreUpdate(World&) {
    PlayerPrefs::RetryWaitingWrites();
}

}  // namespace tug
