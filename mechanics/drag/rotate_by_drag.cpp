/*
 * Turns horizontal pointer movement into rotation about an axis fixed when the drag begins. OnDrag
 * overwrites _rotationVelocity and turns the object at once; after OnEndDrag clears _dragged,
 * Update carries on from the last velocity, applying the damping step before each turn.
 * OnBeginDrag has to come first, because rotationAxis is zero until it has run.
 */
#include "mechanics/drag/rotate_by_drag.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_codec.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"
#include "mechanics/drag/pointer_world.h"

namespace tug {

TUG_COMPONENT(RotateByDrag, Component)

namespace {

/// Rotation of `degrees` about the unit `axis` (counter-clockwise looking down the axis, as
/// Quaternion::EulerZ turns about +z).
Quaternion AngleAxis(float degrees, Vector3 axis) {
    // A quaternion holds the sine and cosine of half the angle, so 90 degrees about z gives z and
    // w of about 0.707.
    const float half = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

}  // namespace

void RegisterAxisNames() {
    static const bool registered =
        EnumNames<Axis>::Register({{"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}});
    (void)registered;
}

void RotateByDrag::Reflect(TypeBuilder<RotateByDrag>& t) {
    RegisterAxisNames();
    t.field("axis", &RotateByDrag::axis)
        .field("rotationSpeed", &RotateByDrag::rotationSpeed)
        .field("rotationDamping", &RotateByDrag::rotationDamping);
}

void RotateByDrag::OnBeginDrag(PointerEventData& /*eventData*/) {
    switch (axis) {
        case Axis::X:
            rotationAxis = {1.0f, 0.0f, 0.0f};
            break;
        case Axis::Y:
            rotationAxis = {0.0f, 1.0f, 0.0f};
            break;
        case Axis::Z:
            // Turn negates the velocity as well, so the two signs cancel and a positive velocity
            // turns the object counter-clockwise about +z.
            rotationAxis = {0.0f, 0.0f, -1.0f};
            break;
    }
    _dragged = true;
}

void RotateByDrag::OnDrag(PointerEventData& eventData) {
    _rotationVelocity = ReferencePixels(eventData.delta.x) * rotationSpeed;
    Turn();
}

float RotateByDrag::ReferencePixels(float devicePixels) const {
    Camera* camera = Camera::main();
    if (camera == nullptr) return devicePixels;
    // A level shrunk to fit a narrow screen shows its design smaller.
    const float scale = drag_detail::LevelScale(*transform());
    // The designed view is as high as the camera's view and kDesignAspect as wide.
    const float designWidthPixels =
        kDesignAspect * scale * static_cast<float>(camera->pixelHeight());
    // Written as a negated test so that NaN also takes this way out, before the division.
    if (!(designWidthPixels > 0.0f)) return devicePixels;
    // At scale 1 and a view 1024 pixels high the design is 576 pixels wide, so 288 device pixels
    // count as 256.
    return devicePixels * kReferWidth / designWidthPixels;
}

void RotateByDrag::OnEndDrag(PointerEventData& /*eventData*/) {
    _dragged = false;
}

void RotateByDrag::Update() {
    // During a drag the turning is left to OnDrag, so a finger held still does not keep the object
    // spinning.
    if (_dragged || Mathf::Approximately(_rotationVelocity, 0.0f)) return;
    const float sign = _rotationVelocity >= 0.0f ? 1.0f : -1.0f;
    _rotationVelocity -=
        std::min(rotationDamping * Time::deltaTime() * sign, std::fabs(_rotationVelocity));
    Turn();
}

void RotateByDrag::Turn() {
    Transform* t = transform();
    t->setLocalRotation(t->localRotation() * AngleAxis(-_rotationVelocity, rotationAxis));
}

}  // namespace tug
