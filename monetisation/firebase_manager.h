#pragma once
// FirebaseManager: the analytics start-up companion of the remote switches; it starts nothing until
// the remote fetch is done.
#include "engine/core/component.h"

namespace tug {

class FirebaseManager : public Component {
  public:
    static inline FirebaseManager* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tug
