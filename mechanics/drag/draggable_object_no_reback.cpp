/*
 * Pulls a body by its target joint while the button is held and lets go of it where it is.
 * OnMouseDrag both begins and continues a drag, told apart by isDragging: the first tick switches
 * the joint on, records the grab offset and creates the marker, and later ticks move the target
 * and redraw the line. Update sees the release, hides the line, switches the joint off and
 * destroys the marker, which leaves the object ready for another drag.
 */
#include "mechanics/drag/draggable_object_no_reback.h"

#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "mechanics/drag/line_drawer.h"
#include "mechanics/drag/pointer_world.h"

namespace tug {

TUG_COMPONENT(DraggableObjectNoReback, Component)

void DraggableObjectNoReback::Reflect(TypeBuilder<DraggableObjectNoReback>& t) {
    t.field("maxForce", &DraggableObjectNoReback::maxForce)
        .field("dampingRatio", &DraggableObjectNoReback::dampingRatio)
        .field("frequency", &DraggableObjectNoReback::frequency)
        .field("isDragging", &DraggableObjectNoReback::isDragging)
        .field("isAnchoring", &DraggableObjectNoReback::isAnchoring);
}

void DraggableObjectNoReback::Awake() {
    TargetJoint = GetComponent<TargetJoint2D>();
    if (TargetJoint2D* joint = TargetJoint.get()) {
        joint->setEnabled(false);
    } else {
        Log::Warning("DraggableObjectNoReback on '" + name() +
                     "' has no TargetJoint2D on its object; it cannot be dragged");
    }
}

void DraggableObjectNoReback::OnMouseDrag() {
    Vector3 pointer;
    if (!drag_detail::PointerWorldPosition(pointer)) return;
    TargetJoint2D* joint = TargetJoint.get();
    Transform* self = transform();

    mousePosition = pointer;
    if (!isDragging) {
        isDragging = true;
        if (joint != nullptr) joint->setEnabled(true);
        clickPosition = mousePosition - self->position();
        GameObject* marker = GameObject::Create("positionPoint");
        marker->transform()->setPosition(self->position() + clickPosition);
        marker->transform()->SetParent(self, true);
        positionPoint = marker;
        if (joint != nullptr) {
            joint->setMaxForce(maxForce * drag_detail::LevelScale(*transform()));
            joint->setDampingRatio(dampingRatio);
            joint->setFrequency(frequency);
        }
    }
    GameObject* marker = positionPoint.get();
    if (joint != nullptr) {
        if (isAnchoring && marker != nullptr) {
            // The anchor is given in the body's own space, which the marker's local position
            // supplies because the marker is a child of the object.
            joint->setAnchor(marker->transform()->localPosition().xy());
            joint->setTarget(mousePosition.xy());
        } else {
            // Taking off the grab offset keeps the body from jumping to the finger: an object at
            // (2, 1) grabbed at (3, 1) has offset (1, 0), so its first target is (2, 1) again.
            joint->setTarget((mousePosition - clickPosition).xy());
        }
    }
    const Vector2 grab = marker != nullptr ? marker->transform()->position().xy()
                                           : (self->position() + clickPosition).xy();
    if (LineDrawer* line = LineDrawer::Get()) line->SetPoints(grab, mousePosition.xy());
}

void DraggableObjectNoReback::Update() {
    if (!isDragging || !Input::GetMouseButtonUp(0)) return;
    if (LineDrawer* line = LineDrawer::Get()) line->EnableLine(false);
    isDragging = false;
    TargetJoint2D* joint = TargetJoint.get();
    if (joint != nullptr) joint->setEnabled(false);
    if (GameObject* marker = positionPoint.get()) Destroy(marker);
    positionPoint.reset();
    if (joint != nullptr) {
        const Vector2 objectPosition = transform()->position().xy();
        // With the object at x 0 and the last target at x 3, the target is left at x 1.
        joint->setTarget(objectPosition +
                         (joint->target() - objectPosition) * kReleaseTargetFraction);
    }
}

}  // namespace tug
