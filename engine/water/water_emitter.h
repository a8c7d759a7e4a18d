#pragma once
// WaterEmitter: pours a stream of small physical drops that are drawn together as one liquid.
//
//   auto* water = spout->AddComponent<WaterEmitter>();
//   water->dropCount = 300;
//   water->initialVelocity = {0.0f, -3.0f};
//   water->SetupPool();   // optional: Emit sets the pool up when there is none
//   water->Emit();        // a stream of dropCount drops from where the spout is now
//   ...
//   water->StopEmitting();   // the stream ends; drops already out stay
//   water->ShowAll(false);   // every drop object off (and on again, in place, with true)
//
// The drops live in a pool under one holder object per emitter, "<name> (Water)", made when it
// is first needed at the top of the scene (not below the emitter's level object, so a moving or
// switched-off level does not drag its water along). Destroying the emitter destroys the holder
// and every drop with it. See water_pool.h for the drops' states and their look.
//
// A stream releases its drops at `emissionRate` per second (or spread evenly over
// `emissionDuration` seconds when that is set; all at once, packed in a block, when both are 0)
// from the emitter's position of the frame they come out in, across a nozzle `nozzleWidth` wide
// along the emitter's local x axis, moving at `initialVelocity` (local axes, m/s) turned by up to
// half of `spread` degrees either way. A stream without overlapping drops needs about
// emissionRate <= nozzleWidth * speed / (2 * dropRadius)^2. When the pool has no idle drop left,
// a finite stream skips that drop; a looping stream waits for drained or expired drops.
//
// Streams advance in Update on scaled game time, so they pause at time scale 0 and while the
// emitter's object is inactive. The randomness comes from the engine's Random.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/vector.h"
#include "engine/water/water_pool.h"

namespace tug {

class WaterEmitter : public Component {
  public:
    ~WaterEmitter() override;
    static void Reflect(TypeBuilder<WaterEmitter>& t);

    // ---- stream ----
    /// Drops of one emission (Emit()), and the size of the pool SetupPool builds. Two emitters
    /// at the default stay within the 500 drops bench/water holds to its frame goals.
    int dropCount = 250;
    /// Drops per second while a stream runs (used when emissionDuration is 0).
    float emissionRate = 100.0f;
    /// Seconds over which one emission's drops come out; 0 uses emissionRate.
    float emissionDuration = 0.0f;
    /// A looping stream keeps pouring, reusing drops that were drained or expired.
    bool looping = false;
    /// Width of the nozzle across the local x axis, metres.
    float nozzleWidth = 0.36f;
    /// Launch velocity in the emitter's local axes, metres per second.
    Vector2 initialVelocity{0.0f, -3.0f};
    /// Full opening angle of the launch direction, degrees.
    float spread = 8.0f;
    /// Seconds a released drop lives before it returns to the pool; 0 = until drained.
    float dropLifetime = 0.0f;

    // ---- drops ----
    float dropRadius = 0.06f;  ///< collider radius, metres
    float density = 1.0f;      ///< kg per square metre
    float friction = 0.05f;
    float bounciness = 0.05f;
    float linearDrag = 0.2f;  ///< per second
    float gravityScale = 1.0f;
    /// GameObject layer of the drops; 2 ("Ignore Raycast") keeps the finger from picking drops.
    int dropLayer = 2;

    // ---- look ----
    Color color{0.16f, 0.52f, 0.92f, 1.0f};        ///< body of the water
    Color surfaceColor{0.62f, 0.86f, 1.0f, 1.0f};  ///< rim along its top and sides
    float drawScale = 1.7f;                        ///< drawn radius / collider radius
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    // ---- operations ----
    /// Ends the stream in progress; drops already out stay where they are.
    void StopEmitting();
    /// Discards every drop and rebuilds the pool (dropCount drops) idle at the emitter. The
    /// stream in progress, if any, ends.
    void SetupPool();
    /// Starts a stream of dropCount drops from the current position (replacing a running one).
    void Emit();
    /// Starts a stream of `count` drops (replacing a running one); the pool is set up first when
    /// there is none.
    void Emit(int count);
    /// Switches every drop object of the pool on or off. Harmless before the pool exists (a
    /// pool made later starts that way).
    void ShowAll(bool visible);
    /// Releases one drop now at a world position and velocity, outside any stream (tools,
    /// tests, scripted pours). False when no drop is idle.
    bool EmitAt(Vector2 position, Vector2 velocity);

    // ---- state ----
    bool isEmitting() const { return emitting_; }
    /// Drops of the running stream still to come out (-1 for a looping stream).
    int pendingDrops() const { return looping_ ? -1 : remaining_; }
    /// Drops out of the pool (released, not yet drained or expired).
    int aliveCount() const;
    /// Drop objects in the pool (0 before it exists).
    int poolSize() const;
    bool hasPool() const { return static_cast<bool>(pool_); }
    /// The holder object of the drops, or null before the pool exists.
    GameObject* holder() const;
    WaterPool* pool() const { return pool_.get(); }

  protected:
    void Update() override;
    void OnDestroy() override;
    bool animating() const override { return emitting_ || aliveCount() > 0; }

  private:
    WaterPool* EnsurePool();
    DropPhysics Physics() const;
    void CopyLook(WaterPool& pool) const;
    /// Releases `count` drops whose ages (seconds since they were due) start at `newestAge`
    /// and grow by `spacing` each; returns how many were placed.
    void ReleaseStreamDrops(int count, float newestAge, float spacing);
    void ReleaseBlock(int count);
    Vector2 LaunchVelocity() const;

    Ref<WaterPool> pool_;
    bool shown_ = true;
    bool destroying_ = false;
    bool emitting_ = false;
    bool looping_ = false;
    int remaining_ = 0;
    float rate_ = 0.0f;
    double debt_ = 0.0;
    std::uint32_t sequence_ = 0;  // drops released by streams, for the nozzle pattern
};

/// Drains water: a drop that touches this object's collider (trigger or solid) goes back to its
/// pool at once, its object switched off.
class WaterDrain : public Component {
  public:
    static void Reflect(TypeBuilder<WaterDrain>& t);
    /// Drops this drain has taken.
    int drainedCount() const { return drained_; }

  protected:
    void OnTriggerEnter2D(Collider2D* other) override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

  private:
    void Take(Collider2D* other);
    int drained_ = 0;
};

/// Keeps the registrations of WaterEmitter, WaterDrain, WaterPool and WaterDrop (static
/// libraries drop unreferenced ones). Call once at start-up, before content is loaded.
void RegisterWaterTypes();

}  // namespace tug
