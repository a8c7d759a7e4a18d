/*
 * Measures the view once at creation and adds one box collider per edge to its own object. A later
 * change of screen or camera does not move the walls.
 */
#include "mechanics/fitting/environment.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/physics/collider2d.h"
#include "mechanics/fitting/visible_area.h"

namespace tug {

TUG_COMPONENT(Environment, Component)

void Environment::Awake() {
    if (!fitting_detail::VisibleHalfExtents(screenSize)) {
        Log::Warning("Environment on '" + name() + "' found no main camera; no walls are made");
        return;
    }
    const float w = screenSize.x;
    const float h = screenSize.y;
    const float half = kWallThickness * 0.5f;
    struct Wall {
        Vector2 offset;
        Vector2 size;
    };
    // Each centre lies half a thickness beyond its edge, so the inner face meets the edge: with h
    // = 5 the top wall is centred at 5.1 and spans 5 to 5.2.
    const Wall walls[] = {
        {{0.0f, -half - h}, {2.0f * w, kWallThickness}},  // bottom
        {{0.0f, h + half}, {2.0f * w, kWallThickness}},   // top
        {{-half - w, 0.0f}, {kWallThickness, 2.0f * h}},  // left
        {{w + half, 0.0f}, {kWallThickness, 2.0f * h}},   // right
    };
    for (const Wall& wall : walls) {
        auto* box = gameObject()->AddComponent<BoxCollider2D>();
        box->setOffset(wall.offset);
        box->setSize(wall.size);
    }
}

}  // namespace tug
