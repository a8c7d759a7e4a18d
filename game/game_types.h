#pragma once

namespace tug {
/// Links in the component types of level progression and game flow.
void RegisterGameTypes();
}  // namespace tug
