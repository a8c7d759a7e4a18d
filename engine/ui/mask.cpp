/*
 * Registers both mask components; RectMask2D reflects no fields, Mask only its showMaskGraphic
 * switch.
 */
#include "engine/ui/mask.h"

namespace tug {

TUG_COMPONENT(RectMask2D, Component)
TUG_COMPONENT(Mask, Component)

void RectMask2D::Reflect(TypeBuilder<RectMask2D>& /*t*/) {}

void Mask::Reflect(TypeBuilder<Mask>& t) {
    t.field("showMaskGraphic", &Mask::showMaskGraphic);
}

}  // namespace tug
