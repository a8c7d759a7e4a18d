/*
 * Registers two singleton components that add nothing to their MonoSingleton base.
 */
#include "app/placeholders.h"

namespace tug {

TUG_COMPONENT(HomeManager, Component)
TUG_COMPONENT(FlashManager, Component)

}  // namespace tug
