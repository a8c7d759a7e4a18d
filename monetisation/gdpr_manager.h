#pragma once
// GDPRManager: the consent gate in front of every ad SDK; until its request runs nothing is
// started.
#include "engine/core/component.h"

namespace tug {

class GDPRManager : public Component {
  public:
    static inline GDPRManager* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tug
