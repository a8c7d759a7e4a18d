#include "mechanics/drag/line_drawer.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"

namespace tug {

TUG_COMPONENT(LineDrawer, Component)

void LineDrawer::Awake() {
    lineRenderer = GetComponent<LineRenderer>();
}

void LineDrawer::SetPoints(Vector2 startPoint, Vector2 endPoint) {
    LineRenderer* line = lineRenderer.get();
    if (line == nullptr) return;
    // A line authored with fewer points would refuse the two it is given.
    if (line->positionCount() < 2) line->setPositionCount(2);
    line->SetPosition(0, {startPoint.x, startPoint.y, 0.0f});
    line->SetPosition(1, {endPoint.x, endPoint.y, 0.0f});
    line->setEnabled(true);
}

void LineDrawer::EnableLine(bool value) {
    if (LineRenderer* line = lineRenderer.get()) line->setEnabled(value);
}

}  // namespace tug
