#pragma once
// MoveTransform and TestOnMouse: markers that level templates carry; they hold no data and do
// nothing.
#include "engine/core/component.h"

namespace tug {

class MoveTransform : public Component {};
class TestOnMouse : public Component {};

}  // namespace tug
