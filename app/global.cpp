/*
 * Keeps its object alive across scene changes, sets the frame rate to 60 and turns multi-touch
 * off.
 */
#include "app/global.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace tug {

TUG_COMPONENT(Global, Component)

void Global::Awake() {
    DontDestroyOnLoad(gameObject());
    Application::setTargetFrameRate(60);
    Input::setMultiTouchEnabled(false);
}

}  // namespace tug
