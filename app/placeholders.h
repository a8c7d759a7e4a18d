#pragma once
// Singletons that only occupy their place in the scenes.
#include "app/mono_singleton.h"

namespace tug {

class HomeManager : public MonoSingleton<HomeManager> {};
class FlashManager : public MonoSingleton<FlashManager> {};

}  // namespace tug
