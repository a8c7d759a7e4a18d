#pragma once

namespace tug {
/// Links in Stick, Stickable and FixedStick so that content can name them.
void RegisterStickTypes();
}  // namespace tug
