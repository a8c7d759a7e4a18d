#pragma once
// Whether each control a player could press now can really be pressed at its middle: every
// active, interactable Button on the canvases, checked as a finger would meet it. A control is
// clear when the pointer at its centre reaches the button itself (no other widget or popup on
// top), the centre lies under none of the given cover rectangles (views drawn above the
// interface, such as ads), and no object of the level that responds to presses (anything more
// than a static drawn shape) has a collider under it too (a press there would reach that object
// as well, unless the input system keeps presses for the interface just then). Controls off the
// screen or with nothing drawn at their middle (a panel shrunk or faded away), and controls under a
// graphic that covers the whole screen (a popup's backdrop, a blocking panel), are out of reach
// on purpose and are not listed; nor are backdrop buttons that cover the whole screen.
//
//   std::vector<ControlCover> ads = {{"MRec", rect}};
//   for (const ControlCheck& c : CheckControls(ads)) if (!c.clear) report(c.path, c.problem);
#include <string>
#include <vector>

#include "engine/math/vector.h"

namespace tug {

/// A rectangle drawn above the interface, in screen pixels with y down.
struct ControlCover {
    std::string name;
    Rect rect;
};

struct ControlCheck {
    /// "Root/Child/Button".
    std::string path;
    /// The button's middle in screen pixels, y down.
    Vector2 centre;
    bool clear = false;
    /// Why it is not clear (empty when clear).
    std::string problem;
};

/// The checks for every active, interactable Button of the current world, in the order found.
std::vector<ControlCheck> CheckControls(const std::vector<ControlCover>& covers);

/// "Root/Child/Leaf" of `object`.
std::string ObjectPath(const class GameObject* object);

}  // namespace tug
