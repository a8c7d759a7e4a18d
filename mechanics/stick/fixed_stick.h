#pragma once
// FixedStick: on an object held by a breakable joint. When the physics breaks a joint on this
// object (its break force or torque exceeded), OnBreak is raised and the vibrate effect plays at
// the object (the vibration itself is skipped while it is switched off in the settings). Each
// joint that breaks raises OnBreak once.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"

namespace tug {

class FixedStick : public Component {
  public:
    static void Reflect(TypeBuilder<FixedStick>& t);

    Event OnBreak;

    /// Lets the sprite on this object ignore sprite masks: it is drawn wherever it is.
    void SetNoneMask();

  protected:
    void OnJointBreak2D(Joint2D* joint) override;
};

}  // namespace tug
