/*
 * Turns one frame of primary pointer input into handler calls on game objects, and offers scripted
 * button clicks that pass the same hit test. Process casts a ray at the pointer, keeps the top hit
 * in pointer_, then runs press, release, hover, drag and scroll in that order, with pointer_ and
 * the hovered list as the state carried between frames. ExecuteEvents picks the receivers on the
 * parent chain. Click takes a separate route: Pressable repeats the hit test at the button's
 * middle, and the events carry their own data, so the live pointer's press and drag are left
 * alone.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/physics2d_raycaster.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace tug {
namespace {

/// The nearest object that is `a` or above it and also `b` or above it.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    // Walks up from `a` and compares each step with the whole chain of `b`, so the first match is
    // the lowest shared object. For Panel/Row/Icon and Panel/Button it is Panel; objects under
    // different roots give null.
    if (a == nullptr || b == nullptr) return nullptr;
    for (Transform* t = a->transform(); t != nullptr; t = t->parent()) {
        for (Transform* u = b->transform(); u != nullptr; u = u->parent()) {
            if (t == u) return t->gameObject();
        }
    }
    return nullptr;
}

GameObject* ParentOf(GameObject* object) {
    Transform* p = object->transform()->parent();
    return p != nullptr ? p->gameObject() : nullptr;
}

}  // namespace

EventSystem::EventSystem(UISystem& ui) : ui_(ui) {}

EventSystem* EventSystem::current() {
    UISystem* ui = UISystem::Current();
    return ui != nullptr ? &ui->eventSystem() : nullptr;
}

bool EventSystem::IsPointerOverGameObject() {
    EventSystem* events = current();
    // A collider found by RaycastColliders counts as well as a graphic, since both can end up in
    // pointerCurrentRaycast.
    return events != nullptr && events->currentOverGameObject() != nullptr;
}

GameObject* EventSystem::currentOverGameObject() const {
    return pointer_.pointerCurrentRaycast.gameObject.get();
}

void EventSystem::RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) {
    results.clear();
    // Static to keep their storage between calls. A nested RaycastAll on this thread would refill
    // them in mid-loop, so HitLocal must not start one.
    static thread_local std::vector<UISystem::CanvasEntry> canvases;
    static thread_local std::vector<UISystem::Item> items;
    ui_.Collect(canvases, items);
    // Items are in draw order, canvases bottom first: walking back finds the topmost first.
    for (std::size_t k = items.size(); k-- > 0;) {
        const UISystem::Item& item = items[k];
        Graphic* graphic = item.graphic;
        if (!graphic->raycastTarget || !item.blocksRaycasts) continue;
        const UISystem::CanvasEntry& canvas = canvases[static_cast<std::size_t>(item.canvas)];
        if (!canvas.viewport.Contains(screenPosition)) continue;
        if (item.hasClip && !item.clip.Contains(screenPosition)) continue;
        // A flattened transform, such as a scale of 0 on one axis, has determinant 0 and no
        // inverse, so it cannot be hit.
        if (std::fabs(item.localToScreen.determinant()) < 1e-12f) continue;
        const Vector2 local = item.localToScreen.Inverse().Apply(screenPosition);
        const RectTransform* rect = graphic->rectTransform();
        if (rect == nullptr || !rect->rect().Contains(local) || !graphic->HitLocal(local)) continue;
        RaycastResult hit;
        hit.gameObject = graphic->gameObject();
        hit.graphic = graphic;
        hit.canvas = canvas.canvas;
        hit.eventCamera = canvas.camera;
        hit.screenPosition = screenPosition;
        // The index runs over the items of all the canvases. Being 0 or more, it stays above the
        // -1 given to colliders.
        hit.depth = static_cast<int>(k);
        results.push_back(std::move(hit));
    }
    RaycastColliders(screenPosition, results);
}

void EventSystem::RaycastColliders(Vector2 screenPosition, std::vector<RaycastResult>& results) {
    World* world = World::CurrentOrNull();
    // Physics2D queries add a physics system when there is none: never from here.
    if (world == nullptr || Physics2DSystem::Find(*world) == nullptr) return;
    for (Camera* camera : Camera::allCameras()) {
        auto* raycaster = camera->GetComponent<Physics2DRaycaster>();
        if (raycaster == nullptr || !raycaster->isActiveAndEnabled()) continue;
        if (!camera->pixelRect().Contains(screenPosition)) continue;
        const Vector3 at = camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0.0f});
        // A layer must be in both masks: 0b0110 and 0b0011 leave 0b0010.
        const int mask = raycaster->eventMask & camera->cullingMask;
        for (Collider2D* collider : Physics2D::OverlapPointAll({at.x, at.y}, mask)) {
            if (collider == nullptr || !collider->isActiveAndEnabled()) continue;
            RaycastResult hit;
            hit.gameObject = collider->gameObject();
            hit.eventCamera = camera;
            hit.screenPosition = screenPosition;
            hit.depth = -1;
            results.push_back(std::move(hit));
        }
    }
}

void EventSystem::Process(const PointerFrame& frame, float unscaledTime) {
    pointer_.Reset();
    pointer_.position = frame.position;
    pointer_.delta = frame.delta;
    pointer_.scrollDelta = frame.scrollDelta;
    pointer_.button = PointerButton::Left;

    RaycastAll(frame.position, hits_);
    // Copied out of hits_, because a handler that calls Click or CanClick refills hits_ through
    // Pressable.
    pointer_.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
    GameObject* hit = pointer_.pointerCurrentRaycast.gameObject.get();
    pointer_.enterEventCamera = pointer_.pointerCurrentRaycast.eventCamera;

    if (frame.pressed) {
        touch_ = frame.touch;
        ProcessPress(hit, pointer_.pointerCurrentRaycast, unscaledTime);
    }
    // Release runs after press, so a tap with both flags in one frame still gets down, up and
    // click, and before hover, so those arrive ahead of the exit of a lifted finger.
    if (frame.released) ProcessRelease(hit);

    // Hover: the mouse is always somewhere; a finger only while it is down.
    if (touch_ && !frame.held) {
        // touch_ keeps the kind of the last press, so after a finger lifts nothing is hovered
        // until the next press.
        HandleExitAndEnter(nullptr);
    } else {
        HandleExitAndEnter(hit);
    }
    if (frame.held) ProcessDrag();
    if (pointer_.IsScrolling() && hit != nullptr) {
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(
            hit, [this](IScrollHandler& h) { h.OnScroll(pointer_); });
    }
}

// Starts a press on `hit`, which may be null. The receivers chosen here stay in pointer_ for
// ProcessDrag and ProcessRelease. Down is delivered before clickCount and pointerPress are
// updated, so OnPointerDown reads their earlier values.
void EventSystem::ProcessPress(GameObject* hit, const RaycastResult& raycast, float unscaledTime) {
    pointer_.eligibleForClick = true;
    // The movement that led to the press is no drag; left in place, it would count in this frame's
    // ProcessDrag.
    pointer_.delta = {};
    pointer_.dragging = false;
    pointer_.useDragThreshold = true;
    pointer_.pressPosition = pointer_.position;
    pointer_.pointerPressRaycast = raycast;
    pointer_.pressEventCamera = pointer_.enterEventCamera;

    // A finger that lands somewhere enters it first.
    if (pointer_.pointerEnter.get() != hit) HandleExitAndEnter(hit);

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [this](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
    if (pressed == nullptr) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);

    // The gap runs from press to press on the same receiver. With doubleClickTime at 0.3, presses
    // at 1.00, 1.25 and 1.50 count 1, 2 and 3, and one at 2.00 starts again at 1.
    if (pressed != nullptr && pressed == lastPress_.get() &&
        unscaledTime - pointer_.clickTime < doubleClickTime) {
        ++pointer_.clickCount;
    } else {
        pointer_.clickCount = 1;
    }
    pointer_.clickTime = unscaledTime;
    lastPress_ = pressed;
    pointer_.pointerPress = pressed;
    pointer_.rawPointerPress = hit;

    // Looked up apart from the press receiver: a button inside a scrolling list can take the press
    // while the list takes the drag.
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    pointer_.pointerDrag = drag;
    if (drag != nullptr) {
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag,
            [this](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(pointer_); });
    }
}

// Up goes to the pressed object wherever the pointer is now, while a click needs the object under
// the pointer to lead to the same handler: pressing A and releasing over B gives A an up and no
// click. If ProcessDrag has cancelled the press, pointerPress is null and just the end of the drag
// is left.
void EventSystem::ProcessRelease(GameObject* hit) {
    GameObject* pressed = pointer_.pointerPress.get();
    ExecuteEvents::Execute<IPointerUpHandler>(
        pressed, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // eligibleForClick is read after OnPointerUp, so that handler can still call the click off.
    // The null test keeps a press on nothing, released over nothing, from matching.
    if (pressed != nullptr && pressed == clickHandler && pointer_.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(
            pressed, [this](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
    }
    pointer_.eligibleForClick = false;
    pointer_.pointerPress.reset();
    pointer_.rawPointerPress.reset();
    GameObject* drag = pointer_.pointerDrag.get();
    if (drag != nullptr && pointer_.dragging) {
        ExecuteEvents::Execute<IEndDragHandler>(
            drag, [this](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
    }
    pointer_.dragging = false;
    pointer_.pointerDrag.reset();
}

// A resting pointer gets no drag calls. Once begun, a drag goes on until release, even if the
// pointer comes back within the threshold.
void EventSystem::ProcessDrag() {
    GameObject* drag = pointer_.pointerDrag.get();
    if (drag == nullptr || !pointer_.IsPointerMoving()) return;
    if (!pointer_.dragging) {
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Squares are compared to save a root. With a threshold of 10, a move of (6, 8) gives 100
        // and starts the drag; (6, 7) gives 85 and does not.
        const bool far =
            (pointer_.pressPosition - pointer_.position).sqrMagnitude() >= threshold * threshold;
        if (!pointer_.useDragThreshold || far) {
            ExecuteEvents::Execute<IBeginDragHandler>(
                drag, [this](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
            pointer_.dragging = true;
        }
    }
    if (!pointer_.dragging) return;
    // A drag taken by something else than the pressed object cancels the press.
    if (GameObject* pressed = pointer_.pointerPress.get(); pressed != nullptr && pressed != drag) {
        // Skipped when one object takes both press and drag, so a click can still follow at
        // release.
        ExecuteEvents::Execute<IPointerUpHandler>(
            pressed, [this](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
        pointer_.eligibleForClick = false;
        pointer_.pointerPress.reset();
        pointer_.rawPointerPress.reset();
    }
    // Read again, since the handlers above may have destroyed the receiver.
    if (GameObject* receiver = pointer_.pointerDrag.get()) {
        ExecuteEvents::Execute<IDragHandler>(receiver,
                                             [this](IDragHandler& h) { h.OnDrag(pointer_); });
    }
}

// Moves the hover to newEnter, where null means nothing is under the pointer. Exits climb from the
// old object and enters climb from the new one, both stopping below the common parent: from
// Panel/A to Panel/B, A exits, B enters and Panel hears nothing.
void EventSystem::HandleExitAndEnter(GameObject* newEnter) {
    if (newEnter == nullptr || pointer_.pointerEnter.get() == nullptr) {
        const auto hovered = pointer_.hovered;  // handlers may change the list
        // If the last entered object was destroyed, there is no chain to walk, so the survivors in
        // the list get their exit here; Execute skips the dead ones.
        for (const auto& h : hovered) {
            ExecuteEvents::Execute<IPointerExitHandler>(
                h.get(), [this](IPointerExitHandler& x) { x.OnPointerExit(pointer_); });
        }
        pointer_.hovered.clear();
        if (newEnter == nullptr) {
            pointer_.pointerEnter.reset();
            return;
        }
    }
    GameObject* old = pointer_.pointerEnter.get();
    if (old == newEnter) return;
    GameObject* common = CommonRoot(old, newEnter);
    for (GameObject* t = old; t != nullptr && t != common; t = ParentOf(t)) {
        ExecuteEvents::Execute<IPointerExitHandler>(
            t, [this](IPointerExitHandler& x) { x.OnPointerExit(pointer_); });
        std::erase_if(pointer_.hovered,
                      [t](const Ref<GameObject>& h) { return h.get() == t || !h; });
    }
    // Set before the enter calls, so OnPointerEnter reads the new object; the exit calls in the
    // loop above still read the old one.
    pointer_.pointerEnter = newEnter;
    for (GameObject* t = newEnter; t != nullptr && t != common; t = ParentOf(t)) {
        ExecuteEvents::Execute<IPointerEnterHandler>(
            t, [this](IPointerEnterHandler& x) { x.OnPointerEnter(pointer_); });
        pointer_.hovered.emplace_back(t);
    }
}

// Stops at the first check that fails. screenPosition is written before the hit test, so a covered
// button changes it although the result is false.
bool EventSystem::Pressable(Button* button, Vector2& screenPosition, std::string* error) {
    auto fail = [error](std::string text) {
        if (error != nullptr) *error = std::move(text);
        return false;
    };
    if (button == nullptr) return fail("no button");
    GameObject* object = button->gameObject();
    if (!button->isActiveAndEnabled()) {
        return fail("the button '" + object->name() + "' is not active");
    }
    if (!button->IsInteractable()) {
        return fail("the button '" + object->name() + "' is not interactable");
    }
    Affine2 toScreen;
    auto* rect = dynamic_cast<RectTransform*>(object->transform());
    if (rect == nullptr || !UISystem::LocalToScreen(*rect, toScreen)) {
        return fail("the button '" + object->name() + "' is not on a canvas");
    }
    screenPosition = toScreen.Apply(rect->rect().center());
    // Only what a player could press: the pointer at the button's middle must reach it.
    RaycastAll(screenPosition, hits_);
    GameObject* top = hits_.empty() ? nullptr : hits_.front().gameObject.get();
    // Click handlers are compared, not hit objects, so a label that is a child of the button and
    // drawn over it does not count as covering it.
    if (ExecuteEvents::GetEventHandler<IPointerClickHandler>(top) != object) {
        if (top == nullptr) {
            return fail("the button '" + object->name() +
                        "' cannot be pressed: nothing the pointer can hit is at its middle");
        }
        return fail("the button '" + object->name() + "' is covered by '" + top->name() + "'");
    }
    return true;
}

// Measures two opposite corners; min, max and abs let a mirrored rectangle count the same. At 1080
// by 1920 it must reach from x 0.5 or less to 1079.5 or more and be at least 1440 high. Its
// vertical position is not looked at.
bool EventSystem::SpansScreen(const GameObject* object) {
    auto* rect = object != nullptr ? dynamic_cast<RectTransform*>(object->transform()) : nullptr;
    Affine2 toScreen;
    if (rect == nullptr || !UISystem::LocalToScreen(*rect, toScreen)) return false;
    const Rect r = rect->rect();
    const Vector2 a = toScreen.Apply({r.x, r.y});
    const Vector2 b = toScreen.Apply({r.xMax(), r.yMax()});
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    return std::min(a.x, b.x) <= 0.5f && std::max(a.x, b.x) >= w - 0.5f &&
           std::abs(b.y - a.y) >= 0.75f * h;
}

bool EventSystem::OverModalLayer(Vector2 screenPosition) {
    // A local list leaves hits_ alone. The loop looks past the topmost hit, so a full-screen layer
    // behind a small button is found too.
    std::vector<RaycastResult> hits;
    RaycastAll(screenPosition, hits);
    for (const RaycastResult& hit : hits) {
        // Hits without a canvas are the level's colliders.
        if (hit.canvas != nullptr && SpansScreen(hit.gameObject.get())) return true;
    }
    return false;
}

bool EventSystem::CanClick(Button* button, std::string* error) {
    Vector2 position;
    return Pressable(button, position, error);
}

bool EventSystem::Click(Button* button, std::string* error) {
    PointerEventData data;
    if (!Pressable(button, data.position, error)) return false;
    GameObject* object = button->gameObject();
    data.pressPosition = data.position;
    data.eligibleForClick = true;
    data.clickCount = 1;
    data.pointerPress = object;
    data.rawPointerPress = object;
    // A handler may destroy the button, and this reference shows it. The press was delivered by
    // then, so stopping early still returns true.
    Ref<Button> alive(button);
    ExecuteEvents::Execute<IPointerDownHandler>(
        object, [&data](IPointerDownHandler& h) { h.OnPointerDown(data); });
    if (!alive) return true;
    ExecuteEvents::Execute<IPointerUpHandler>(
        object, [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (!alive) return true;
    ExecuteEvents::Execute<IPointerClickHandler>(
        object, [&data](IPointerClickHandler& h) { h.OnPointerClick(data); });
    return true;
}

bool EventSystem::ClickButtonAtPath(std::string_view path, std::string* error) {
    World* world = World::CurrentOrNull();
    GameObject* object = world != nullptr ? world->FindByPath(path, false) : nullptr;
    if (object == nullptr) {
        if (error != nullptr) *error = "no active object at " + std::string(path);
        return false;
    }
    auto* button = object->GetComponent<Button>();
    if (button == nullptr) {
        if (error != nullptr) *error = std::string(path) + " has no Button";
        return false;
    }
    return Click(button, error);
}

bool ClickButton(std::string_view path, std::string* error) {
    if (EventSystem* events = EventSystem::current()) {
        return events->ClickButtonAtPath(path, error);
    }
    if (error != nullptr) *error = "cannot click " + std::string(path) + ": the World has no UI";
    return false;
}

}  // namespace tug
