#pragma once
// FacebookMgr: activates the social SDK when the program starts. It survives scene loads; on
// creation it reports the app activation at once when the SDK is ready, else starts the SDK and
// reports it when the start completes. While the SDK covers the game, game time stands still.
#include "engine/core/component.h"

namespace tug {

template <class T>
class TypeBuilder;

class FacebookMgr : public MonoBehaviour {
  public:
    /// The line logged when the SDK's start completes without it being initialised.
    static constexpr const char* kInitFailed = "Failed to Initialize the Facebook SDK";

    void Awake() override;

    /// The SDK's start completed: the activation when it is initialised, else one error line.
    static void InitCallback();
    /// The SDK hands the game back (`isGameShown` true: time scale 1) or covers it (0).
    static void OnHideUnity(bool isGameShown);

    static void Reflect(TypeBuilder<FacebookMgr>& t);
};

}  // namespace tug
