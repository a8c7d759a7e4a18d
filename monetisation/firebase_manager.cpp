/*
 * Polls the remote-configuration service until its dependencies are available, then starts
 * RemoteConfigControl. Start launches the CheckDependencies routine, whose answers arrive in
 * OnDependencies; isInitialized, set there, both ends the polling and keeps the hand-over to a
 * single time.
 */
#include "monetisation/firebase_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "monetisation/remote_config_control.h"

namespace tug {

TUG_COMPONENT(FirebaseManager, Component)

void FirebaseManager::Reflect(TypeBuilder<FirebaseManager>& t) {
    t.field("callRate", &FirebaseManager::callRate).field("maxTime", &FirebaseManager::maxTime);
}

// Resolved on every call, so a service given to Configure takes effect from the next check.
RemoteConfigService& FirebaseManager::Service() const {
    return service_ != nullptr ? *service_ : RemoteConfig::service();
}

void FirebaseManager::Awake() {
    if (instance != nullptr && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    ownsInstance_ = true;
    DontDestroyOnLoad(gameObject());
}

void FirebaseManager::OnDestroy() {
    if (ownsInstance_ && instance == this) instance = nullptr;
}

void FirebaseManager::Start() {
    // A duplicate that Awake is destroying makes no checks.
    if (!ownsInstance_) return;
    StartCoroutine(CheckDependencies());
}

Routine FirebaseManager::CheckDependencies() {
    // time counts checks, not seconds: with maxTime 60 and callRate 0.5 there are at most 60
    // checks, spread over about 30 s.
    while (!isInitialized && time < maxTime) {
        time += 1.0f;
        Ref<FirebaseManager> self = this;
        Service().CheckAndFixDependenciesAsync([self](DependencyStatus status) {
            if (self) self->OnDependencies(status);
        });
        co_await WaitForSeconds{callRate};
    }
}

void FirebaseManager::OnDependencies(DependencyStatus status) {
    dependencyStatus = status;
    if (status != DependencyStatus::Available) {
        Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                   DependencyStatusName(status));
        return;
    }
    Log::Error("Firebase is ready!");
    // A check still under way when an earlier one answered Available adds nothing: the remote
    // configuration starts once per run.
    if (isInitialized) return;
    // Set before the hand-over, so an answer arriving later returns above and the routine stops at
    // its next test.
    isInitialized = true;
    if (RemoteConfigControl* config = RemoteConfigControl::instance) {
        config->dependencyStatus = status;
        config->InitializeFirebase();
    } else {
        Log::Error("FirebaseManager: no RemoteConfigControl to start");
    }
}

}  // namespace tug
