#pragma once
// The engine's user interface: include this for every widget.
//
// Programs that load screens and popups from data call RegisterUITypes() once at start-up, so
// that the linker keeps every widget's registration (see engine/core/reflect.h).
#include "engine/ui/canvas.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/physics2d_raycaster.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"

namespace tug {

/// Names every UI component type so the linker keeps their registrations.
void RegisterUITypes();

}  // namespace tug
