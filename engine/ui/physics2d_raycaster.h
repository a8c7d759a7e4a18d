#pragma once
// Physics2DRaycaster: lets the UI event system reach objects with 2D colliders, so that a level
// object can take pointer events (down, up, click, enter, exit, drag) like a widget. Put it on
// a camera's object. The colliders under the pointer, seen through that camera, count after
// every UI graphic (the interface is always on top), nearest the camera first.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace tug {

class Physics2DRaycaster : public Component {
  public:
    /// Layers (bit per GameObject layer) it sees, with the camera's culling mask.
    int eventMask = -1;

    static void Reflect(TypeBuilder<Physics2DRaycaster>& t);
};

}  // namespace tug
