#pragma once
// RectMask2D and Mask: clip what is below them to their rectangle (a scroll view's viewport).
//
// Both clip to the on-screen box of their RectTransform: what lies outside is neither drawn nor
// hit by the pointer. A Mask additionally hides its own graphic when showMaskGraphic is off. The
// device has no stencil, so a Mask clips to its rectangle whatever the shape of its graphic.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace tug {

class RectMask2D : public Component {
  public:
    static void Reflect(TypeBuilder<RectMask2D>& t);
};

class Mask : public Component {
  public:
    /// Draw the graphic on the mask's own object.
    bool showMaskGraphic = true;

    static void Reflect(TypeBuilder<Mask>& t);
};

}  // namespace tug
