#include "monetisation/remote_config_control.h"

#include "engine/core/reflect.h"

namespace tug {

TUG_COMPONENT(RemoteConfigControl, Component)

void RemoteConfigControl::Awake() {
    instance = this;
}

void RemoteConfigControl::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace tug
