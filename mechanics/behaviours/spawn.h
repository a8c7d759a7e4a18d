#pragma once
// Spawn: Active() builds `Prefab` as a child of this object, at this object's world position
// with no rotation. With IsScale the new object starts at scale 0.2 and grows to 1 over 2 s.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/template.h"

namespace tug {

class Spawn : public Component {
  public:
    static void Reflect(TypeBuilder<Spawn>& t);

    static constexpr float kStartScale = 0.2f;
    static constexpr float kGrowDuration = 2.0f;

    /// What to build.
    std::shared_ptr<const Template> Prefab;
    /// Grow the new object in.
    bool IsScale = false;

    /// Builds one copy (bound to an editor event).
    void Active();
};

}  // namespace tug
