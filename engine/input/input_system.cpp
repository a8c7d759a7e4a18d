/*
 * Drains queued pointer, wheel and key entries into one state per frame, then turns that state
 * into mouse messages for the object under the pointer. PreUpdate must latch before it dispatches,
 * because DispatchColliders reads the flags that Latch, and ApplyOverlay at its end, leave in
 * frame_. realHeld_ follows the queue while frame_.held is what the game may see, so the two
 * differ while the overlay has the pointer. The static Input functions read the same frame_
 * through InputSystem::Current and fall back to an idle or file-level value when there is no
 * system.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sorting_layer.h"

namespace tug {
namespace {

/// Objects on this layer are never picked by the pointer.
constexpr int kIgnoreRaycastLayer = 2;

std::string Lower(std::string_view name) {
    std::string out(name);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

const PointerFrame& IdleFrame() {
    static const PointerFrame idle;
    return idle;
}

// Holds the switch only while no system is current; a system added later starts from its own
// field, not from this value.
bool gMultiTouchWithoutSystem = false;

/// Calls `hook` on every component of `object` (enabled or not, as collider messages are), on a
/// snapshot so that handlers may add or destroy components.
void SendToObject(GameObject* object, void (Component::*hook)()) {
    if (object == nullptr || !object->activeInHierarchy()) return;
    std::vector<Ref<Component>> receivers;
    receivers.reserve(object->components().size());
    for (const auto& c : object->components()) receivers.emplace_back(c.get());
    for (const auto& ref : receivers) {
        Component* c = ref.get();
        // Tested again before each call, since an earlier handler may have destroyed this
        // component or deactivated the object.
        if (c == nullptr || c->gameObject() != object || !object->activeInHierarchy()) continue;
        (c->*hook)();
    }
}

struct PickKey {
    int layer = 0;
    int order = 0;
    float distance = 0.0f;
    std::uint64_t id = 0;
};

/// True when `a` is drawn above `b`.
bool Above(const PickKey& a, const PickKey& b) {
    // A field decides only when all fields before it tie: on one layer, order 5 at distance 9 is
    // above order 0 at distance 1. Two equal keys give false both ways.
    if (a.layer != b.layer) return a.layer > b.layer;
    if (a.order != b.order) return a.order > b.order;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.id > b.id;
}

}  // namespace

InputSystem::InputSystem() = default;
InputSystem::~InputSystem() = default;

InputSystem* InputSystem::Find(World& world) {
    return world.GetSystem<InputSystem>();
}

InputSystem& InputSystem::Ensure(World& world) {
    if (auto* existing = Find(world)) return *existing;
    return world.AddSystem<InputSystem>();
}

InputSystem* InputSystem::Current() {
    World* world = World::CurrentOrNull();
    return world != nullptr ? Find(*world) : nullptr;
}

// Already null inside OnMouseUp handlers, because DispatchColliders resets the ref before it sends
// that message.
GameObject* InputSystem::pressedObject() const {
    return pressed_.get();
}

void InputSystem::Latch(World& world) {
    const std::int64_t now = world.time().frameCount;
    // A second pass in the same frame would wipe the pressed, released and key edges and take
    // another press or release from the queue.
    if (frame_.frame == now) return;
    frame_.frame = now;
    const Vector2 previous = frame_.position;
    frame_.pressed = false;
    frame_.released = false;
    frame_.scrollDelta = {};
    frame_.keysDown.clear();
    frame_.keysUp.clear();

    // Moves, wheel and keys are taken as they come; the first press or release ends the frame's
    // share so that the next one shows on a later frame.
    bool pressedNow = false;
    // Starts from the real state, not frame_.held, which the overlay may have forced to false;
    // otherwise the release of a hidden press would be dropped here.
    bool held = realHeld_;
    for (const PointerSource::Entry* e = source_.Peek(); e != nullptr; e = source_.Peek()) {
        bool stop = false;
        switch (e->kind) {
            case PointerSource::Kind::Move:
                frame_.position = e->position;
                break;
            case PointerSource::Kind::Wheel:
                // Several wheel entries in one frame add up: 1 and 2 notches read as 3.
                frame_.scrollDelta.y += e->amount;
                break;
            case PointerSource::Kind::KeyDown: {
                std::string key = Lower(e->key);
                // Tested before the insert below, so a repeated KeyDown for a key already held
                // does not count as a new press.
                if (!frame_.keysHeld.contains(key)) frame_.keysDown.insert(key);
                frame_.keysHeld.insert(std::move(key));
                break;
            }
            case PointerSource::Kind::KeyUp: {
                std::string key = Lower(e->key);
                // A KeyUp without a matching KeyDown is ignored. A key that goes down and up
                // within one frame ends in both keysDown and keysUp but not in keysHeld.
                if (frame_.keysHeld.erase(key) > 0) frame_.keysUp.insert(std::move(key));
                break;
            }
            case PointerSource::Kind::Press:
                if (held) {
                    frame_.position = e->position;  // already down: a move
                } else {
                    held = true;
                    frame_.pressed = true;
                    frame_.touch = e->touch;
                    frame_.position = e->position;
                    pressedNow = true;
                    // With Press, Move, Release queued together, this frame takes the Press alone
                    // and the next one takes the Move and the Release.
                    stop = true;
                }
                break;
            case PointerSource::Kind::Release:
                if (held) {
                    held = false;
                    frame_.released = true;
                    stop = true;
                }
                break;
        }
        // Popped only after the switch, since e points into the queue, and before the break, so
        // that the entry which ends the frame is not read again.
        source_.Pop();
        if (stop) break;
    }
    realHeld_ = held;
    frame_.held = held;
    // A finger appears where it lands; the mouse moved there from where it was.
    frame_.delta = pressedNow && frame_.touch ? Vector2{} : frame_.position - previous;
    // The overlay needs the finished real state, and ApplyOverlay needs gameHeld_ from the
    // previous frame, so this call stands between the two.
    ApplyOverlay();
    gameHeld_ = frame_.held;
}

void InputSystem::SetPressFilter(const std::string& owner, PressFilter filter) {
    if (filter) {
        pressFilters_[owner] = std::move(filter);
    } else {
        // Erasing instead of storing an empty function lets KeepsPress call every entry without a
        // test.
        pressFilters_.erase(owner);
    }
}

bool InputSystem::KeepsPress(Vector2 position) const {
    for (const auto& [owner, filter] : pressFilters_) {
        if (filter(position)) return true;
    }
    return false;
}

void InputSystem::ApplyOverlay() {
    const bool taken = overlay_ && overlay_(frame_);
    // Ownership is settled in the frame of the press and kept, so a press the overlay took stays
    // hidden even in frames where it returns false.
    if (frame_.pressed) overlayPress_ = taken;
    // Worked out before overlayPress_ is cleared below, so the release of an overlay press is
    // hidden as well.
    const bool hidden = taken || overlayPress_;
    if (!frame_.held) overlayPress_ = false;  // the press is over
    if (!hidden) return;
    // If the game last saw the pointer down, it gets one release now; Latch then stores gameHeld_
    // as false, so the next hidden frame shows none.
    frame_.released = gameHeld_;
    frame_.held = false;
    frame_.pressed = false;
    frame_.scrollDelta = {};
    // Keys are not the pointer: the back key still reaches the game, which sends it to the
    // overlay's own close once that is offered.
}

void InputSystem::PreUpdate(World& world) {
    Latch(world);
    DispatchColliders();
}

void InputSystem::DispatchColliders() {
    // Tested before held, because a press frame has both flags set; its return keeps OnMouseDrag
    // out of that frame.
    if (frame_.pressed) {
        // Assigned even when nothing is picked, so the object of an earlier press cannot receive
        // this one's drag or release.
        pressed_ = KeepsPress(frame_.position) ? nullptr : PickCollider();
        dragging_ = false;
        if (GameObject* target = pressed_.get()) {
            SendToObject(target, &Component::OnMouseDown);
            dragging_ = true;
        }
        return;
    }
    if (frame_.held) {
        if (dragging_) SendToObject(pressed_.get(), &Component::OnMouseDrag);
        return;
    }
    if (frame_.released) {
        GameObject* target = pressed_.get();
        pressed_.reset();
        dragging_ = false;
        SendToObject(target, &Component::OnMouseUp);
    }
}

GameObject* InputSystem::PickCollider() const {
    World* world = World::CurrentOrNull();
    // Physics2D queries add a physics system when there is none; never from inside a system
    // hook, so a World without physics simply has no colliders to press.
    if (world == nullptr || Physics2DSystem::Find(*world) == nullptr) return nullptr;
    Camera* camera = Camera::main();
    if (camera == nullptr) return nullptr;
    const Vector3 world3 = camera->ScreenToWorldPoint({frame_.position.x, frame_.position.y, 0.0f});
    const std::vector<Collider2D*> hits =
        Physics2D::OverlapPointAll({world3.x, world3.y}, camera->cullingMask);
    const Vector3 eye = camera->transform()->position();
    // Distance is measured as depth along the view direction, not in a straight line. With an
    // unrotated camera at z -10, an object at z -2 has distance 8 and wins over one at z 0 with
    // 10, however far to the side either lies.
    const Vector3 forward = camera->transform()->rotation() * Vector3{0.0f, 0.0f, 1.0f};

    GameObject* best = nullptr;
    PickKey bestKey;
    for (Collider2D* collider : hits) {
        if (collider == nullptr || !collider->isActiveAndEnabled()) continue;
        GameObject* object = collider->gameObject();
        if (object->layer() == kIgnoreRaycastLayer) continue;
        PickKey key;
        // The key of an object without an enabled renderer.
        key.layer = SortingLayer::GetLayerValueFromName("Default");
        key.order = 0;
        bool haveRenderer = false;
        for (Renderer* r : object->GetComponents<Renderer>()) {
            if (!r->enabled()) continue;
            PickKey k = key;
            k.layer = r->sortingLayerValue();
            k.order = r->sortingOrder;
            // The first enabled renderer replaces the default key even when it is lower, so a lone
            // renderer with order -5 gives -5, not 0. Later ones count only when they are higher.
            if (!haveRenderer || k.layer > key.layer ||
                (k.layer == key.layer && k.order > key.order)) {
                key.layer = k.layer;
                key.order = k.order;
            }
            haveRenderer = true;
        }
        key.distance = Vector3::Dot(object->transform()->position() - eye, forward);
        key.id = object->instanceId();
        if (best == nullptr || Above(key, bestKey)) {
            best = object;
            bestKey = key;
        }
    }
    return best;
}

// ---- Input ----

const PointerFrame& Input::frame() {
    if (InputSystem* system = InputSystem::Current()) return system->frame();
    return IdleFrame();
}

bool Input::GetMouseButton(int button) {
    return button == 0 && frame().held;
}

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && frame().pressed;
}

bool Input::GetMouseButtonUp(int button) {
    return button == 0 && frame().released;
}

Vector3 Input::mousePosition() {
    const Vector2 p = frame().position;
    return {p.x, p.y, 0.0f};
}

Vector2 Input::mouseScrollDelta() {
    return frame().scrollDelta;
}

int Input::touchCount() {
    const PointerFrame& f = frame();
    // The touch flag keeps its value after the finger lifts, so held or released is needed too;
    // released keeps the count at 1 for the lift frame.
    return f.touch && (f.held || f.released) ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    Touch t;
    const PointerFrame& f = frame();
    if (index != 0 || touchCount() == 0) {
        // A default Touch has phase Began, which a caller would take for a new finger.
        t.phase = TouchPhase::Canceled;
        return t;
    }
    t.position = f.position;
    t.deltaPosition = f.delta;
    // Began and Ended come before the movement test, so a finger that moves in its lift frame
    // reports Ended, with the movement still in deltaPosition.
    if (f.pressed) {
        t.phase = TouchPhase::Began;
    } else if (f.released) {
        t.phase = TouchPhase::Ended;
    } else {
        t.phase = f.delta == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    return t;
}

bool Input::multiTouchEnabled() {
    if (InputSystem* system = InputSystem::Current()) return system->multiTouchEnabled;
    return gMultiTouchWithoutSystem;
}

void Input::setMultiTouchEnabled(bool value) {
    if (InputSystem* system = InputSystem::Current()) {
        system->multiTouchEnabled = value;
    } else {
        gMultiTouchWithoutSystem = value;
    }
}

bool Input::GetKey(std::string_view name) {
    // Latch stores lower-case names, so the query has to be lowered the same way to match.
    return frame().keysHeld.contains(Lower(name));
}

bool Input::GetKeyDown(std::string_view name) {
    return frame().keysDown.contains(Lower(name));
}

bool Input::GetKeyUp(std::string_view name) {
    return frame().keysUp.contains(Lower(name));
}

bool Input::anyKeyDown() {
    return !frame().keysDown.empty();
}

}  // namespace tug
