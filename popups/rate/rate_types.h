#pragma once
// The rating flow: the rating panel (Vesk::Rate::RateManager, ButtonScale, VeskRate), the RateUs
// popup and the ReviewClient.

namespace tug {

/// Names the rating flow's component types so the linker keeps their registrations, and defines
/// the star pictures "Rate/GoldStar" and "Rate/SilverStar" the templates use.
void RegisterRateTypes();

}  // namespace tug
