#pragma once

namespace tug {
/// Links in the component types of remote configuration and ads.
void RegisterMonetisationTypes();
}  // namespace tug
