#pragma once
// FirebaseManager: the start-up driver of the monetisation services. Before its first frame it
// asks the remote-configuration service layer to check its dependencies, once every `callRate`
// seconds of game time and at most `maxTime` times, and at the first answer that they are
// available starts RemoteConfigControl (InitializeFirebase), which hands on to consent and the
// ad SDKs. Without an available answer nothing of the monetisation chain starts in that run.
#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "sdk/remote_config/remote_config.h"

namespace tug {

template <class T>
class TypeBuilder;

class FirebaseManager : public Component {
  public:
    static inline FirebaseManager* instance = nullptr;

    /// The last answer of the dependency check.
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    /// True once a check answered that the dependencies are available.
    bool isInitialized = false;
    /// Seconds of game time between two checks.
    float callRate = 1.0f;
    /// The most checks that are made.
    float maxTime = 60.0f;
    /// Checks made so far (1.0 per check).
    float time = 0.0f;

    /// The service asked; null: RemoteConfig::service().
    void Configure(RemoteConfigService* service) { service_ = service; }

    /// Becomes the instance and survives scene changes; a second copy destroys its object.
    void Awake() override;
    /// Starts the checks.
    void Start() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<FirebaseManager>& t);

  private:
    Routine CheckDependencies();
    void OnDependencies(DependencyStatus status);
    RemoteConfigService& Service() const;

    RemoteConfigService* service_ = nullptr;
    bool ownsInstance_ = false;
};

}  // namespace tug
