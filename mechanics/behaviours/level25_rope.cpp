/*
 * Finds the line renderer in Awake and copies both end positions into it in Update, so the rope
 * follows either end. Without a renderer or an anchor, Update leaves the line as it is.
 */
#include "mechanics/behaviours/level25_rope.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"

namespace tug {

TUG_COMPONENT(Level25Rope, Component)

void Level25Rope::Reflect(TypeBuilder<Level25Rope>& t) {
    t.field("anchorPoint", &Level25Rope::anchorPoint);
}

void Level25Rope::Awake() {
    lineRenderer = GetComponent<LineRenderer>();
    if (LineRenderer* line = lineRenderer.get()) {
        // Update writes points 0 and 1, so both must exist; a line that already has more keeps its
        // count.
        if (line->positionCount() < 2) line->setPositionCount(2);
    } else {
        Log::Warning("Level25Rope on '" + name() + "' has no LineRenderer on its object");
    }
}

void Level25Rope::Update() {
    LineRenderer* line = lineRenderer.get();
    Transform* anchor = anchorPoint.get();
    if (line == nullptr || anchor == nullptr) return;
    line->SetPosition(0, anchor->position());
    line->SetPosition(1, transform()->position());
}

}  // namespace tug
