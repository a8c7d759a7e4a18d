#include "monetisation/gdpr_manager.h"

#include "engine/core/reflect.h"

namespace tug {

TUG_COMPONENT(GDPRManager, Component)

void GDPRManager::Awake() {
    if (instance == nullptr) instance = this;
}

void GDPRManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace tug
