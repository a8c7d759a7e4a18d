/*
 * Encloses the playing field with four box colliders on this object. Awake and Start both go
 * through FitWalls, which measures the view, converts it to the object's own units, caps it at the
 * designed field and then places the walls. The second pass matters because the level's scale can
 * change between the two.
 */
#include "mechanics/fitting/environment.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "mechanics/fitting/visible_area.h"

namespace tug {

TUG_COMPONENT(Environment, Component)

void Environment::Awake() {
    if (!FitWalls()) {
        Log::Warning("Environment on '" + name() + "' found no main camera; no walls are made");
    }
}

void Environment::Start() {
    FitWalls();
}

bool Environment::FitWalls() {
    Vector2 visible{};
    Camera* camera = Camera::main();
    if (camera == nullptr || !fitting_detail::VisibleHalfExtents(visible)) return false;
    // In this object's units: a level scaled down sees more of its own units on the screen.
    const float scale = std::fabs(transform()->lossyScale().x);
    // With a scale of 0.8, a visible half-width of 2.25 becomes 2.8125, just the cap below for an
    // orthographic size of 5.
    if (scale > 0.0f && std::isfinite(scale)) visible = {visible.x / scale, visible.y / scale};
    const float designHeight = camera->orthographicSize;
    screenSize = {std::min(visible.x, designHeight * kDesignAspect),
                  std::min(visible.y, designHeight)};
    const float w = screenSize.x;
    const float h = screenSize.y;
    const float half = kWallThickness * 0.5f;
    struct Wall {
        Vector2 offset;
        Vector2 size;
    };
    // Each centre lies half a thickness beyond the edge, so the inner face is on the edge itself:
    // for h = 5 the bottom wall spans -5.2 to -5.0.
    const Wall walls[] = {
        {{0.0f, -half - h}, {2.0f * w, kWallThickness}},  // bottom
        {{0.0f, h + half}, {2.0f * w, kWallThickness}},   // top
        {{-half - w, 0.0f}, {kWallThickness, 2.0f * h}},  // left
        {{w + half, 0.0f}, {kWallThickness, 2.0f * h}},   // right
    };
    // A repeated fit moves the colliders it already has instead of adding a second set.
    const bool made = walls_.size() == 4 &&
                      std::all_of(walls_.begin(), walls_.end(), [](const Ref<BoxCollider2D>& box) {
                          return static_cast<bool>(box);
                      });
    if (!made) {
        walls_.clear();
        for (int i = 0; i < 4; ++i) walls_.push_back(gameObject()->AddComponent<BoxCollider2D>());
    }
    for (int i = 0; i < 4; ++i) {
        walls_[i]->setOffset(walls[i].offset);
        walls_[i]->setSize(walls[i].size);
    }
    return true;
}

}  // namespace tug
