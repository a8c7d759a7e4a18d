/*
 * Passes a joint break reported by the physics on to OnBreak and the vibrate effect, and exposes
 * SetNoneMask to content by name.
 */
#include "mechanics/stick/fixed_stick.h"

#include "effects/pooling/effect.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/sprite_renderer.h"

namespace tug {

TUG_COMPONENT(FixedStick, Component)

void FixedStick::Reflect(TypeBuilder<FixedStick>& t) {
    t.field("OnBreak", &FixedStick::OnBreak).method("SetNoneMask", &FixedStick::SetNoneMask);
}

void FixedStick::SetNoneMask() {
    if (auto* sprite = GetComponent<SpriteRenderer>()) {
        sprite->maskInteraction = SpriteMaskInteraction::None;
    } else {
        Log::Warning("FixedStick.SetNoneMask on '" + name() + "': no SpriteRenderer on the object");
    }
}

void FixedStick::OnJointBreak2D(Joint2D* /*joint*/) {
    OnBreak.Invoke();
    // The position is read after OnBreak.Invoke has returned, not at the moment of the break.
    EffectManager::Get()->SpawnVibrateEffect(transform()->position().xy());
}

}  // namespace tug
