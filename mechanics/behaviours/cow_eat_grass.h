#pragma once
// CowEatGrass: an animal that eats the food brought to it. The first collider tagged "Detector"
// that enters its trigger zone starts the meal: after 0.5 s the food shrinks to nothing over
// 2 s; OnTrigger is raised when the shrinking starts, and when it ends the food object is
// switched off and the shared guide line hidden. It eats once.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace tug {

class CowEatGrass : public Component {
  public:
    static void Reflect(TypeBuilder<CowEatGrass>& t);

    static constexpr float kEatDelay = 0.5f;
    static constexpr float kEatDuration = 2.0f;

    /// The food object.
    Ref<Transform> Grass;
    /// Raised when the food starts to shrink.
    Event OnTrigger;
    /// The meal has begun.
    bool isActive = false;

    void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace tug
