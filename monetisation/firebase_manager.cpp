#include "monetisation/firebase_manager.h"

#include "engine/core/reflect.h"

namespace tug {

TUG_COMPONENT(FirebaseManager, Component)

void FirebaseManager::Awake() {
    if (instance == nullptr) instance = this;
}

void FirebaseManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace tug
