/*
 * Drags a physics object by moving the target of its TargetJoint rather than its transform, so the
 * body is pulled by a limited force. OnMouseDrag sets up the grab on its first call and then
 * updates the target and guide line; Update watches for the button's release and sends the object
 * back to the target recorded in Awake. isDragging separates the first call from later ones and
 * tells Update whether there is a drag to end.
 */
#include "mechanics/drag/draggable_object.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "mechanics/drag/pointer_world.h"

namespace tug {

TUG_COMPONENT(DraggableObject, Component)

void DraggableObject::Reflect(TypeBuilder<DraggableObject>& t) {
    t.field("maxForce", &DraggableObject::maxForce)
        .field("dampingRatio", &DraggableObject::dampingRatio)
        .field("frequency", &DraggableObject::frequency)
        .field("GuideLine", &DraggableObject::GuideLine)
        .field("TargetJoint", &DraggableObject::TargetJoint)
        .field("isDragging", &DraggableObject::isDragging);
}

void DraggableObject::Awake() {
    if (LineRenderer* line = GuideLine.get()) {
        // OnMouseDrag writes points 0 and 1 without setting the count again.
        line->setPositionCount(2);
    } else {
        Log::Warning("DraggableObject on '" + name() + "' has no GuideLine; no line is drawn");
    }
    if (TargetJoint2D* joint = TargetJoint.get()) {
        baseTarget = joint->target();
    } else {
        Log::Warning("DraggableObject on '" + name() +
                     "' has no TargetJoint; it cannot be dragged");
    }
}

void DraggableObject::OnMouseDrag() {
    Vector2 pointer;
    if (!drag_detail::PointerWorldPosition(pointer)) return;
    TargetJoint2D* joint = TargetJoint.get();
    const Vector2 objectPosition = transform()->position().xy();

    mousePosition = pointer;
    if (!isDragging) {
        isDragging = true;
        // Keeps the object from jumping to the pointer: grabbed at (2.5, 1) while at (2, 1), the
        // offset is (0.5, 0), so a pointer at (4, 1) sets the target to (3.5, 1).
        clickPosition = pointer - objectPosition;
        if (joint != nullptr) {
            // Set on every grab because the release overwrites all three joint settings.
            joint->setMaxForce(maxForce * drag_detail::LevelScale(*transform()));
            joint->setDampingRatio(dampingRatio);
            joint->setFrequency(frequency);
        }
    }
    if (joint != nullptr) joint->setTarget(mousePosition - clickPosition);
    if (LineRenderer* line = GuideLine.get()) {
        // Follows the object's current position, so the line shows how far it lags behind the
        // pointer.
        const Vector2 grab = objectPosition + clickPosition;
        line->SetPosition(0, {grab.x, grab.y, 0.0f});
        line->SetPosition(1, {mousePosition.x, mousePosition.y, 0.0f});
        line->gameObject()->SetActive(true);
    }
}

void DraggableObject::Update() {
    if (!isDragging || !Input::GetMouseButtonUp(0)) return;
    if (LineRenderer* line = GuideLine.get()) line->gameObject()->SetActive(false);
    isDragging = false;
    if (TargetJoint2D* joint = TargetJoint.get()) {
        joint->setTarget(baseTarget);
        joint->setMaxForce(kReturnMaxForce * drag_detail::LevelScale(*transform()));
        joint->setDampingRatio(kReturnDampingRatio);
        joint->setFrequency(kReturnFrequency);
    }
}

}  // namespace tug
