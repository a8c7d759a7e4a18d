#pragma once
// WaterPool and WaterDrop: the drops of one WaterEmitter and how they are drawn.
//
// The pool is a component on the emitter's holder object ("<emitter> (Water)"), a root of the
// scene, never a child of the level that owns the emitter. Each drop is a child of the holder:
// a GameObject with a Rigidbody2D, a CircleCollider2D and a WaterDrop marker. A drop is either
//   live   released by an emission: simulated, drawn, aged when it has a lifetime;
//   idle   waiting in the pool: not simulated and not drawn, whether its object is active or not.
// Showing or hiding the pool switches every drop object on or off (idle ones stay idle).
//
// The pool draws its live drops merged as one liquid, in one batch: every drop is a soft disc
// larger than its collider in the surface colour, then a smaller disc a little lower in the body
// colour, so touching drops melt into one body of water with a bright rim along its top.
//
// Game code talks to the WaterEmitter; the pool is its working part.
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"

namespace tug {

class GameObject;
class Rigidbody2D;
class WaterEmitter;
class WaterPool;

/// Marks a drop object; lets other components (drains, cups) recognise water.
class WaterDrop final : public Component {
  public:
    ~WaterDrop() override;
    /// The emitter that released this drop, or null once it is gone.
    WaterEmitter* emitter() const;
    /// True while the drop is out of the pool (released and not yet drained or expired).
    bool isLive() const;
    /// Sends the drop back to its pool: its object is switched off and it waits, idle.
    void ReturnToPool();

  private:
    friend class WaterPool;
    Ref<WaterPool> pool_;
    int index_ = -1;
};

/// The physical values of a drop, taken from the emitter when the pool is set up.
struct DropPhysics {
    float radius = 0.06f;  ///< metres
    float density = 1.0f;  ///< kilograms per square metre (the drop's mass follows it)
    float friction = 0.05f;
    float bounciness = 0.05f;  ///< restitution
    float linearDrag = 0.2f;   ///< per second
    float gravityScale = 1.0f;
    int layer = 2;  ///< GameObject layer of the drops
    bool operator==(const DropPhysics&) const = default;
};

class WaterPool final : public Renderer {
  public:
    // ---- used by the emitter ----
    /// Makes the pool hold exactly `count` drops with `physics`, every one idle at `at`. Drop
    /// objects are kept when their physics did not change; missing ones are made.
    void Rebuild(int count, const DropPhysics& physics, Vector2 at, bool shown);
    /// Releases one idle drop at `position` (world) moving at `velocity` (m/s). False when the
    /// pool has no idle drop.
    bool Release(Vector2 position, Vector2 velocity);
    /// Sends a live drop back to the pool (its object switched off).
    void Return(int index);
    /// Every drop object on or off; idle drops stay idle.
    void ShowAll(bool shown);
    /// Ages the live drops by `dt` seconds; those older than `lifetime` go back (0: never).
    void Age(float dt, float lifetime);

    WaterEmitter* owner() const { return owner_.get(); }
    void setOwner(WaterEmitter* emitter) { owner_ = emitter; }
    bool shown() const { return shown_; }
    /// Drop objects in the pool.
    int size() const { return static_cast<int>(drops_.size()); }
    /// Live drops.
    int liveCount() const { return static_cast<int>(live_.size()); }
    int idleCount() const { return static_cast<int>(idle_.size()); }
    /// The object of drop `index` (null when it was destroyed by someone else).
    GameObject* DropObject(int index) const;
    bool IsLive(int index) const;
    /// World position of every live drop, in no particular order; `out` is cleared first.
    void LivePositions(std::vector<Vector2>& out) const;

    // ---- look, copied from the emitter ----
    Color color{0.16f, 0.52f, 0.92f, 1.0f};
    Color surfaceColor{0.62f, 0.86f, 1.0f, 1.0f};
    /// Drawn radius of a drop / its collider radius.
    float drawScale = 1.7f;

    void Draw(RenderContext& context) override;

  private:
    friend class WaterDrop;
    struct Drop {
        GameObject* object = nullptr;  // null once destroyed from outside
        Rigidbody2D* body = nullptr;
        float age = 0.0f;
        int liveIndex = -1;  // place in live_, -1 when idle
    };

    void MakeDrop(int index, Vector2 at);
    void ApplyPhysics(Drop& drop) const;
    void MakeIdle(int index, bool switchOff);
    /// A drop object was destroyed by someone else: forget it.
    void Forget(int index);

    Ref<WaterEmitter> owner_;
    std::vector<Drop> drops_;
    std::vector<int> live_;
    std::vector<int> idle_;
    DropPhysics physics_{};
    bool shown_ = true;
    std::vector<Vector2> unitCircle_;  // drawing: rim points of a unit circle
};

}  // namespace tug
