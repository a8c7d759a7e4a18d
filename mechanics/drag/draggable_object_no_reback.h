#pragma once
// DraggableObjectNoReback: a drag that stays where it is left. The target joint on the same
// object is on only while the finger is down; a marker object rides on the object at the grab
// point for the length of one drag, and the shared LineDrawer line runs from it to the finger.
// With isAnchoring the joint's anchor moves to the grab point, so the object hangs and turns
// about where it was grabbed. On release the joint goes off and the body keeps its momentum.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/physics/joint2d.h"

namespace tug {

class DraggableObjectNoReback : public Component {
  public:
    static void Reflect(TypeBuilder<DraggableObjectNoReback>& t);

    /// Joint settings applied by the first drag tick of each drag.
    float maxForce = 200.0f;
    float dampingRatio = 1.0f;
    float frequency = 1.2f;
    /// The target joint on the same object, found (and switched off) when created.
    Ref<TargetJoint2D> TargetJoint;
    bool isDragging = false;
    /// Pull the grab point itself onto the finger instead of the joint's own anchor.
    bool isAnchoring = false;
    /// Last pointer position, world units.
    Vector3 mousePosition{};
    /// From the object's position to the grab point, world units.
    Vector3 clickPosition{};
    /// Marker at the grab point, a child of the object while a drag lasts.
    Ref<GameObject> positionPoint;

    /// Where a released joint's target is put: this fraction of the way from the object toward
    /// where it was last pulled.
    static constexpr float kReleaseTargetFraction = 0.33333334f;

    void Awake() override;
    void Update() override;
    void OnMouseDrag() override;
};

}  // namespace tug
