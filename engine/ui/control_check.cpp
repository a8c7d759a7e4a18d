#include "engine/ui/control_check.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/screen.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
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

/// Whether `object` does something when pressed: it carries a component beyond the engine's
/// drawing and physics parts (a draggable piece, a start button, a level's behaviour), or a
/// body that moves. A static floor under a control takes a press and does nothing with it.
bool RespondsToPresses(const GameObject& object) {
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        if (component == nullptr || dynamic_cast<const Transform*>(component) != nullptr ||
            dynamic_cast<const Renderer*>(component) != nullptr ||
            dynamic_cast<const Collider2D*>(component) != nullptr ||
            dynamic_cast<const Joint2D*>(component) != nullptr ||
            dynamic_cast<const MeshFilter*>(component) != nullptr ||
            dynamic_cast<const SpriteMask*>(component) != nullptr) {
            continue;
        }
        if (const auto* body = dynamic_cast<const Rigidbody2D*>(component)) {
            if (body->bodyType() == RigidbodyType2D::Static) continue;
        }
        return true;
    }
    return false;
}

bool Within(const GameObject* hit, const GameObject* object) {
    for (const Transform* t = hit != nullptr ? hit->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        if (t->gameObject() == object) return true;
    }
    return false;
}

/// Whether a graphic above `object` at `up` (pixels, y up) covers the whole screen: a modal
/// layer (a popup's backdrop, a blocking panel) that puts everything under it out of reach on
/// purpose. `hits` holds the raycast at `up`, topmost first.
bool UnderModalLayer(const std::vector<RaycastResult>& hits, const GameObject* object) {
    for (const RaycastResult& hit : hits) {
        if (Within(hit.gameObject.get(), object)) return false;
        if (EventSystem::SpansScreen(hit.gameObject.get())) return true;
    }
    return false;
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
        // A backdrop button over the whole screen (a tap beside a popup closes it) is meant to
        // lie under the popup's own controls.
        if (EventSystem::SpansScreen(object)) continue;
        ControlCheck check;
        check.path = ObjectPath(object);
        check.centre = {up.x, static_cast<float>(Screen::height()) - up.y};
        std::string error;
        if (!events->CanClick(button, &error)) {
            // Its own graphics are not hit at its middle (a panel shrunk, faded away or not
            // taking presses): not shown to press.
            events->RaycastAll(up, hits);
            const bool drawn = std::any_of(hits.begin(), hits.end(), [object](const auto& hit) {
                return Within(hit.gameObject.get(), object);
            });
            if (!drawn || UnderModalLayer(hits, object)) continue;
            check.problem = error;
        } else {
            for (const ControlCover& cover : covers) {
                if (cover.rect.Contains(check.centre)) {
                    check.problem = "under " + cover.name;
                    break;
                }
            }
        }
        // A press the input system keeps for the interface reaches no level object.
        const InputSystem* input = InputSystem::Current();
        if (check.problem.empty() && (input == nullptr || !input->KeepsPress(up))) {
            events->RaycastAll(up, hits);
            for (const RaycastResult& hit : hits) {
                // Objects hit through a camera's collider raycaster are the level's.
                if (hit.canvas == nullptr && hit.gameObject && RespondsToPresses(*hit.gameObject)) {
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
