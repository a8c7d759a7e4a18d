#pragma once
// The scale at which a level plays: a level shrunk to fit a narrow screen is scaled as a whole,
// and gravity with it, so that in the level's own units everything falls, swings and rolls as on
// the design screen (same paths, same timing).
#include <optional>

#include "engine/math/vector.h"

namespace tug {

class GameObject;

/// Gravity of the design screen, m/s^2.
inline constexpr Vector2 kDesignGravity{0.0f, -9.81f};

/// Sets `level`'s local scale to (ratio, ratio, 0) when there is a ratio (1 otherwise) and the
/// world's gravity to kDesignGravity times that scale.
void ApplyLevelScale(GameObject& level, std::optional<float> ratio);

}  // namespace tug
