/*
 * Looks up the line renderer once in Awake, then copies the followed transform's position into the
 * line on each Update.
 */
#include "mechanics/behaviours/level26_bow.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"

namespace tug {

TUG_COMPONENT(Level26Bow, Component)

void Level26Bow::Reflect(TypeBuilder<Level26Bow>& t) {
    t.field("bowTransform", &Level26Bow::bowTransform);
}

void Level26Bow::Awake() {
    lineRenderer = GetComponent<LineRenderer>();
    if (LineRenderer* line = lineRenderer.get()) {
        // Update writes index 1, so the line must have two points or more; a longer line keeps its
        // extra ones.
        if (line->positionCount() < 2) line->setPositionCount(2);
    } else {
        Log::Warning("Level26Bow on '" + name() + "' has no LineRenderer on its object");
    }
}

void Level26Bow::Update() {
    LineRenderer* line = lineRenderer.get();
    Transform* follow = bowTransform.get();
    if (line == nullptr || follow == nullptr) return;
    line->SetPosition(1, follow->position());
}

}  // namespace tug
