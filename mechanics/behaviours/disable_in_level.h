#pragma once
// DisableInLevel: before its first frame, switches its own object off when the level being
// played is DisableLevel (GameManager::LevelSelected). A number that is no level hides nothing.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace tug {

class DisableInLevel : public Component {
  public:
    static void Reflect(TypeBuilder<DisableInLevel>& t);

    /// The 1-based level number in which the object is hidden.
    int DisableLevel = 0;

    void Start() override;
};

}  // namespace tug
