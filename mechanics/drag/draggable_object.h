#pragma once
// DraggableObject: a drag that springs back. While the finger holds the object, its target joint
// pulls it toward the finger and its own guide line runs from the grab point to the finger; on
// release, wherever the finger is, the joint is aimed back at the target it had when the level
// was created, with fixed return settings (50 / 1 / 1). The joint stays on all the time.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/physics/joint2d.h"
#include "engine/render/line_renderer.h"

namespace tug {

class DraggableObject : public Component {
  public:
    static void Reflect(TypeBuilder<DraggableObject>& t);

    /// Joint settings applied by the first drag tick of each drag.
    float maxForce = 20.0f;
    float dampingRatio = 1.0f;
    float frequency = 1.5f;
    /// This object's own guide line; its object is shown while dragging.
    Ref<LineRenderer> GuideLine;
    /// The joint that pulls the object's body.
    Ref<TargetJoint2D> TargetJoint;
    bool isDragging = false;
    /// Last pointer position, world units.
    Vector2 mousePosition{};
    /// From the object's position to the grab point, world units.
    Vector2 clickPosition{};
    /// The joint's target when the component was created: where a released object goes back to.
    Vector2 baseTarget{};

    /// Joint settings used from the first release on, until the next drag.
    static constexpr float kReturnMaxForce = 50.0f;
    static constexpr float kReturnDampingRatio = 1.0f;
    static constexpr float kReturnFrequency = 1.0f;

    void Awake() override;
    void Update() override;
    void OnMouseDrag() override;
};

}  // namespace tug
