/*
 * Emits water drops from a pool, as a timed stream or as one packed block, and takes them back at
 * drains. Emit sets up a run; Update then ages the pool and turns elapsed time into whole drops,
 * carrying the fraction in debt_. The pool sits on an object of its own, reached through pool_,
 * which can become null, so the operations look it up afresh. It is created on first need, and
 * destruction of the emitter takes it along.
 */
#include "engine/water/water_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/time/time.h"

namespace tug {

TUG_COMPONENT(WaterEmitter, Component)
TUG_COMPONENT(WaterDrain, Component)

void WaterEmitter::Reflect(TypeBuilder<WaterEmitter>& t) {
    // The cast on Emit picks the overload without arguments, which reads its count from dropCount.
    t.field("dropCount", &WaterEmitter::dropCount)
        .field("emissionRate", &WaterEmitter::emissionRate)
        .field("emissionDuration", &WaterEmitter::emissionDuration)
        .field("looping", &WaterEmitter::looping)
        .field("nozzleWidth", &WaterEmitter::nozzleWidth)
        .field("initialVelocity", &WaterEmitter::initialVelocity)
        .field("spread", &WaterEmitter::spread)
        .field("dropLifetime", &WaterEmitter::dropLifetime)
        .field("dropRadius", &WaterEmitter::dropRadius)
        .field("density", &WaterEmitter::density)
        .field("friction", &WaterEmitter::friction)
        .field("bounciness", &WaterEmitter::bounciness)
        .field("linearDrag", &WaterEmitter::linearDrag)
        .field("gravityScale", &WaterEmitter::gravityScale)
        .field("dropLayer", &WaterEmitter::dropLayer)
        .field("color", &WaterEmitter::color)
        .field("surfaceColor", &WaterEmitter::surfaceColor)
        .field("drawScale", &WaterEmitter::drawScale)
        .field("sortingLayerName", &WaterEmitter::sortingLayerName)
        .field("sortingOrder", &WaterEmitter::sortingOrder)
        .method("StopEmitting", &WaterEmitter::StopEmitting)
        .method("SetupPool", &WaterEmitter::SetupPool)
        .method("Emit", static_cast<void (WaterEmitter::*)()>(&WaterEmitter::Emit))
        .method("ShowAll", &WaterEmitter::ShowAll);
}

WaterEmitter::~WaterEmitter() {
    // An emitter that never woke gets no OnDestroy; its water still goes with it.
    OnDestroy();
}

// ---- pool ----

DropPhysics WaterEmitter::Physics() const {
    // Bounds the editable values before they reach the bodies. The 0.005 floor on the radius is
    // repeated in ReleaseBlock, and the two must agree or the block's spacing no longer fits the
    // drops. gravityScale passes unbounded, so it may be negative.
    DropPhysics p;
    p.radius = std::max(dropRadius, 0.005f);
    p.density = std::max(density, 0.0f);
    p.friction = std::max(friction, 0.0f);
    p.bounciness = std::clamp(bounciness, 0.0f, 1.0f);
    p.linearDrag = std::max(linearDrag, 0.0f);
    p.gravityScale = gravityScale;
    p.layer = std::clamp(dropLayer, 0, 31);
    return p;
}

// The look is copied, not shared: a colour changed on the emitter shows once the pool is created,
// SetupPool runs or Emit starts a run.
void WaterEmitter::CopyLook(WaterPool& pool) const {
    pool.color = color;
    pool.surfaceColor = surfaceColor;
    pool.drawScale = drawScale;
    pool.sortingLayerName = sortingLayerName;
    pool.sortingOrder = sortingOrder;
}

// Returns an existing pool as it is, so a changed dropCount or drop physics needs SetupPool to
// take effect. With no pool yet it builds one, unless the emitter is being destroyed, when it
// returns null; callers must check.
WaterPool* WaterEmitter::EnsurePool() {
    if (WaterPool* pool = pool_.get()) return pool;
    if (destroying_) return nullptr;
    GameObject* holder = GameObject::Create(name() + " (Water)");
    holder->setLayer(gameObject()->layer());
    auto* pool = holder->AddComponent<WaterPool>();
    pool->setOwner(this);
    CopyLook(*pool);
    pool_ = pool;
    pool->Rebuild(std::max(dropCount, 0), Physics(), transform()->position().xy(), shown_);
    return pool;
}

GameObject* WaterEmitter::holder() const {
    WaterPool* pool = pool_.get();
    return pool != nullptr ? pool->gameObject() : nullptr;
}

int WaterEmitter::aliveCount() const {
    WaterPool* pool = pool_.get();
    return pool != nullptr ? pool->liveCount() : 0;
}

int WaterEmitter::poolSize() const {
    WaterPool* pool = pool_.get();
    return pool != nullptr ? pool->size() : 0;
}

// ---- operations ----

void WaterEmitter::StopEmitting() {
    // Ends the run and forgets its fraction of a drop. Drops already released are left alone and
    // go on ageing in Update.
    emitting_ = false;
    remaining_ = 0;
    debt_ = 0.0;
}

void WaterEmitter::SetupPool() {
    StopEmitting();
    if (destroying_) return;  // the water is going with the emitter
    if (WaterPool* pool = pool_.get()) {
        CopyLook(*pool);
        pool->Rebuild(std::max(dropCount, 0), Physics(), transform()->position().xy(), shown_);
        return;
    }
    EnsurePool();
}

void WaterEmitter::Emit() {
    Emit(dropCount);
}

// The old run is stopped before the count is checked, so Emit(0) simply cancels a stream.
void WaterEmitter::Emit(int count) {
    StopEmitting();
    if (count <= 0) return;
    WaterPool* pool = EnsurePool();
    if (pool == nullptr) return;
    CopyLook(*pool);
    // Latched for the run: changing the looping field later has no effect until the next Emit.
    looping_ = looping;
    remaining_ = count;
    // A positive duration takes precedence over emissionRate: 100 drops over 2 seconds flow at 50
    // per second.
    rate_ = emissionDuration > 0.0f ? static_cast<float>(count) / emissionDuration : emissionRate;
    // Written as a negation so that a NaN rate also lands here. The whole count is then released
    // at once, even when looping is set.
    if (!(rate_ > 0.0f)) {
        ReleaseBlock(count);
        remaining_ = 0;
        return;
    }
    emitting_ = true;
}

// The flag is remembered as well as applied, because a pool built or rebuilt later is given
// shown_.
void WaterEmitter::ShowAll(bool visible) {
    shown_ = visible;
    if (WaterPool* pool = pool_.get()) pool->ShowAll(visible);
}

// Releases one drop outside the stream, leaving remaining_ and debt_ untouched. False means there
// is no pool or it refused the drop.
bool WaterEmitter::EmitAt(Vector2 position, Vector2 velocity) {
    WaterPool* pool = EnsurePool();
    return pool != nullptr && pool->Release(position, velocity);
}

// May run twice, as the callback and again from the destructor; pool_ is reset at the end, so the
// second pass finds nothing to destroy. destroying_ is set first to keep EnsurePool from making a
// new pool meanwhile.
void WaterEmitter::OnDestroy() {
    destroying_ = true;
    StopEmitting();
    if (WaterPool* pool = pool_.get()) {
        GameObject* object = pool->gameObject();
        pool->setOwner(nullptr);
        // Off at once (no more physics or drawing), gone at the end of the frame.
        object->SetActive(false);
        Destroy(object);
    }
    pool_.reset();
}

// ---- the stream ----

void WaterEmitter::Update() {
    const float dt = Time::deltaTime();
    WaterPool* pool = pool_.get();
    if (pool == nullptr) {
        emitting_ = false;
        return;
    }
    // Ageing comes before the emission check so that drops still expire after the stream has
    // ended.
    pool->Age(dt, dropLifetime);
    if (!emitting_ || !(dt > 0.0f)) return;
    // At 30 drops per second and a 0.05 second frame the debt grows by 1.5: one drop leaves now
    // and 0.5 carries over, so the next frame releases two.
    debt_ += static_cast<double>(rate_) * dt;
    int due = static_cast<int>(std::floor(debt_));
    if (!looping_) due = std::min(due, remaining_);
    if (due <= 0) return;
    debt_ -= due;
    // The newest of the due drops was due debt_ / rate seconds ago; each older one 1 / rate more.
    const float spacing = 1.0f / rate_;
    // With 0.5 left over at 30 per second, the newest drop is 0.5 / 30, about 0.017 seconds old.
    // The debt must be reduced before this call, since the leftover is what gives the age.
    ReleaseStreamDrops(due, static_cast<float>(debt_) * spacing, spacing);
    if (!looping_) {
        // Counts drops due, not drops obtained: one the pool refuses is not retried in a finite
        // run.
        remaining_ -= due;
        if (remaining_ <= 0) StopEmitting();
    }
}

// spread is the full angle in degrees, so 20 turns the launch by up to 10 either way. The turn is
// made in local space, before TransformDirection, so the fan follows the emitter's rotation.
Vector2 WaterEmitter::LaunchVelocity() const {
    const float half = 0.5f * std::fabs(spread);
    const float turn = half > 0.0f ? Random::Range(-half, half) * Mathf::Deg2Rad : 0.0f;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    const Vector3 local{initialVelocity.x * c - initialVelocity.y * s,
                        initialVelocity.x * s + initialVelocity.y * c, 0.0f};
    return transform()->TransformDirection(local).xy();
}

void WaterEmitter::ReleaseStreamDrops(int count, float newestAge, float spacing) {
    WaterPool* pool = pool_.get();
    const Transform* t = transform();
    const Vector2 origin = t->position().xy();
    const Vector2 across = t->right().xy();
    const Vector2 gravity = Physics2D::gravity() * gravityScale;
    const float maxAge = std::max(Time::deltaTime(), 0.0f);
    // Oldest first, so each drop starts as far down the stream as it would have got by now.
    for (int i = count - 1; i >= 0; --i) {
        // No drop is advanced by more than this frame's time, even when leftover debt would make
        // it older.
        const float age = std::min(newestAge + spacing * static_cast<float>(i), maxAge);
        // Golden-ratio steps across the nozzle: neighbours in time land far apart.
        const float u = std::fmod(static_cast<float>(sequence_++) * 0.6180340f, 1.0f) - 0.5f;
        const Vector2 velocity = LaunchVelocity();
        // Free fall worked out in closed form from the launch; the drop also gets the speed gained
        // in that time, so it continues the same arc.
        const Vector2 at =
            origin + across * (u * nozzleWidth) + velocity * age + gravity * (0.5f * age * age);
        // Release runs for both kinds of run, but a refusal ends the batch only when looping.
        // Update has already taken the whole batch off debt_, so the drops skipped here are not
        // owed later.
        if (!pool->Release(at, velocity + gravity * age) && looping_) {
            debt_ = 0.0;  // dry pool: wait for drops to come back
            return;
        }
    }
}

void WaterEmitter::ReleaseBlock(int count) {
    WaterPool* pool = pool_.get();
    const Transform* t = transform();
    const Vector2 origin = t->position().xy();
    const Vector2 across = t->right().xy();
    // One velocity without spread for the whole block, so its lattice leaves the nozzle in shape.
    const Vector2 velocity =
        transform()->TransformDirection({initialVelocity.x, initialVelocity.y, 0.0f}).xy();
    // Rows stack up behind the launch direction (upwards when there is none).
    Vector2 back = velocity.sqrMagnitude() > 1e-8f ? -velocity.normalized() : t->up().xy();
    // Centre spacing is a diameter plus 2 percent, so neighbours start just apart: radius 0.05
    // gives 0.102. Rows 0.866 of a step apart, shifted by half a step, keep the same distance
    // diagonally.
    const float step = 2.0f * std::max(dropRadius, 0.005f) * 1.02f;
    // A nozzle 0.5 wide with that step holds 4 columns; one narrower than a step still gets one.
    const int columns = std::max(1, static_cast<int>(std::floor(nozzleWidth / step)));
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        // A hexagonal lattice across the nozzle: odd rows sit in the gaps of even ones; a short
        // last row keeps to the lattice, near the middle.
        const int inRow = std::min(columns, count - row * columns);
        const float lattice =
            -0.5f * static_cast<float>(columns - 1) + (row % 2 == 1 ? 0.5f : 0.0f);
        // Ten drops in 4 columns leave 2 for the last row: it skips (4 - 2) / 2 = 1 slot and sits
        // at -0.5 and 0.5 steps, centred on the nozzle.
        const float x = (lattice + static_cast<float>((columns - inRow) / 2 + column)) * step;
        const Vector2 at = origin + across * x + back * (static_cast<float>(row) * step * 0.866f);
        if (!pool->Release(at, velocity)) return;
    }
}

// ---------------------------------------------------------------------------------------------
// WaterDrain
// ---------------------------------------------------------------------------------------------

void WaterDrain::Reflect(TypeBuilder<WaterDrain>& /*t*/) {}

void WaterDrain::OnTriggerEnter2D(Collider2D* other) {
    Take(other);
}

void WaterDrain::OnCollisionEnter2D(const Collision2D& collision) {
    Take(collision.collider);
}

// Shared by the trigger and collision callbacks, so a drain works with either kind of collider.
// The isLive test keeps a drop that has already gone back from being counted in drained_ again.
void WaterDrain::Take(Collider2D* other) {
    if (other == nullptr) return;
    auto* drop = other->GetComponent<WaterDrop>();
    if (drop == nullptr || !drop->isLive()) return;
    drop->ReturnToPool();
    ++drained_;
}

void RegisterWaterTypes() {
    TUG_USE_TYPE(WaterEmitter);
    TUG_USE_TYPE(WaterDrain);
    TUG_USE_TYPE(WaterPool);
    TUG_USE_TYPE(WaterDrop);
}

}  // namespace tug
