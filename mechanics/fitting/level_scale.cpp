/*
 * Applies one ratio to both a level's size and the world's gravity.
 */
#include "mechanics/fitting/level_scale.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d.h"

namespace tug {

void ApplyLevelScale(GameObject& level, std::optional<float> ratio) {
    const float scale = ratio.value_or(1.0f);
    if (ratio.has_value()) level.transform()->setLocalScale({scale, scale, 0.0f});
    // Set without a ratio too, which replaces gravity scaled for an earlier level.
    Physics2D::setGravity(kDesignGravity * scale);
}

}  // namespace tug
