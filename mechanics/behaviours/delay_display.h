#pragma once
// DelayDisplay: an interface element that pops in. Each time it is enabled its scale is set to 0,
// and after 2 s it grows to 1 over 0.5 s with an out-back ease. A new enable restarts the pop.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"

namespace tug {

class DelayDisplay : public Component {
  public:
    static constexpr float kShowDelay = 2.0f;
    static constexpr float kShowDuration = 0.5f;

    /// The element's own transform, taken when created.
    Ref<Transform> rectTransform;

    void Awake() override;
    void OnEnable() override;

  private:
    Tween pop_;
};

}  // namespace tug
