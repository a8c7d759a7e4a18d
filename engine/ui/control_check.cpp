#include "engine/ui/control_check.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace tug {

std::string ObjectPath(const GameObject* object) {
    std::string path;
    for (const Transform* t = object != nullptr ? object->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
    }
    return path;
}

namespace {

/// Whether the topmost graphic at `up` (pixels, y up) covers the whole screen: a modal layer
/// (a popup's backdrop, a blocking panel) that puts everything under it out of reach on purpose.
bool UnderModalLayer(EventSystem& events, Vector2 up, std::vector<RaycastResult>& hits) {
    events.RaycastAll(up, hits);
    if (hits.empty() || !hits.front().gameObject) return false;
    auto* rect = dynamic_cast<RectTransform*>(hits.front().gameObject->transform());
    Affine2 toScreen;
    if (rect == nullptr || !UISystem::LocalToScreen(*rect, toScreen)) return false;
    const Rect r = rect->rect();
    const Vector2 a = toScreen.Apply({r.x, r.y});
    const Vector2 b = toScreen.Apply({r.xMax(), r.yMax()});
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    return std::min(a.x, b.x) <= 0.5f && std::min(a.y, b.y) <= 0.5f &&
           std::max(a.x, b.x) >= w - 0.5f && std::max(a.y, b.y) >= h - 0.5f;
}

}  // namespace

std::vector<ControlCheck> CheckControls(const std::vector<ControlCover>& covers) {
    std::vector<ControlCheck> out;
    EventSystem* events = EventSystem::current();
    if (events == nullptr) return out;
    std::vector<RaycastResult> hits;
    for (Button* button : FindObjectsOfType<Button>(false)) {
        if (!button->isActiveAndEnabled() || !button->IsInteractable()) continue;
        GameObject* object = button->gameObject();
        auto* rect = dynamic_cast<RectTransform*>(object->transform());
        Affine2 toScreen;
        if (rect == nullptr || !UISystem::LocalToScreen(*rect, toScreen)) continue;
        const Vector2 up = toScreen.Apply(rect->rect().center());
        // Off the screen (a panel slid away) or behind a modal layer: not a control to press now.
        if (up.x < 0.0f || up.y < 0.0f || up.x > static_cast<float>(Screen::width()) ||
            up.y > static_cast<float>(Screen::height())) {
            continue;
        }
        ControlCheck check;
        check.path = ObjectPath(object);
        check.centre = {up.x, static_cast<float>(Screen::height()) - up.y};
        std::string error;
        if (!events->CanClick(button, &error)) {
            if (UnderModalLayer(*events, up, hits)) continue;
            check.problem = error;
        } else {
            for (const ControlCover& cover : covers) {
                if (cover.rect.Contains(check.centre)) {
                    check.problem = "under " + cover.name;
                    break;
                }
            }
        }
        if (check.problem.empty()) {
            events->RaycastAll(up, hits);
            for (const RaycastResult& hit : hits) {
                // Objects hit through a camera's collider raycaster are the level's.
                if (hit.canvas == nullptr && hit.gameObject) {
                    check.problem =
                        "over the level object '" + ObjectPath(hit.gameObject.get()) + "'";
                    break;
                }
            }
        }
        check.clear = check.problem.empty();
        out.push_back(std::move(check));
    }
    return out;
}

}  // namespace tug
