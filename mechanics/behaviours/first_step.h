#pragma once
// FirstStep: a tutorial marker. In any frame in which the primary pointer goes down within the
// marker's circle (radius half its world x scale, around its position) the marker is destroyed.
// It only watches the pointer, so the same press still reaches whatever lies underneath (a drag
// starts as usual).
#include "engine/core/component.h"

namespace tug {

class FirstStep : public Component {
  public:
    void Update() override;
};

}  // namespace tug
