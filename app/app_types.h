#pragma once

namespace tug {
/// Links in the component types of the application frame (screens, singletons).
void RegisterAppTypes();
}  // namespace tug
