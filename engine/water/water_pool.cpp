/*
 * Keeps one emitter's drops in an array and hands them out by index. live_ and idle_ hold indices
 * into drops_, and a drop's liveIndex points back to its place in live_, so a drop can go live or
 * idle without a search. Rebuild fills the array and lists every drop as idle; Release moves one
 * to live_, and Return or Age sends it back through MakeIdle. Draw walks live_ alone. WaterDrop
 * markers store their index, so entries must never shift: the array grows and shrinks only at its
 * end.
 */
#include "engine/water/water_pool.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/water/water_emitter.h"

namespace tug {

TUG_COMPONENT(WaterDrop, Component)
TUG_COMPONENT(WaterPool, Renderer)

// ---------------------------------------------------------------------------------------------
// WaterDrop
// ---------------------------------------------------------------------------------------------

WaterDrop::~WaterDrop() {
    // A drop destroyed on its own (not with its holder, whose children go first while the pool
    // is still alive) leaves a hole the next SetupPool fills.
    if (WaterPool* pool = pool_.get()) pool->Forget(index_);
}

WaterEmitter* WaterDrop::emitter() const {
    WaterPool* pool = pool_.get();
    return pool != nullptr ? pool->owner() : nullptr;
}

bool WaterDrop::isLive() const {
    WaterPool* pool = pool_.get();
    return pool != nullptr && pool->IsLive(index_);
}

void WaterDrop::ReturnToPool() {
    if (WaterPool* pool = pool_.get()) pool->Return(index_);
}

// ---------------------------------------------------------------------------------------------
// WaterPool: the drops
// ---------------------------------------------------------------------------------------------

void WaterPool::Rebuild(int count, const DropPhysics& physics, Vector2 at, bool shown) {
    // Compared before physics_ is overwritten, because kept drops get their settings applied again
    // only when a value differs.
    const bool physicsChanged = !(physics == physics_);
    physics_ = physics;
    shown_ = shown;
    if (count < 0) count = 0;
    // Extra drops go, cut loose first so their (deferred) destruction leaves the pool alone.
    while (static_cast<int>(drops_.size()) > count) {
        Drop last = drops_.back();
        drops_.pop_back();
        if (last.object != nullptr) {
            if (auto* marker = last.object->GetComponent<WaterDrop>()) marker->pool_.reset();
            // Destruction comes later, so switching the object off takes the drop out of play now.
            last.object->SetActive(false);
            Destroy(last.object);
        }
    }
    // Both lists start again from nothing, which also discards the indices of entries just cut
    // from the end.
    live_.clear();
    idle_.clear();
    drops_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Drop& drop = drops_[static_cast<std::size_t>(i)];
        drop.liveIndex = -1;
        drop.age = 0.0f;
        // An entry has no object when resize has just added it or when Forget cleared it. MakeDrop
        // reads physics_ and shown_, so both are set before this loop.
        if (drop.object == nullptr) {
            MakeDrop(i, at);
            continue;
        }
        if (physicsChanged) ApplyPhysics(drop);
        drop.body->setSimulated(false);
        drop.body->setVelocity({});
        drop.body->setPosition(at);
        if (drop.object->activeSelf() != shown) drop.object->SetActive(shown);
    }
    // Idle drops are taken from the back: the first drop is released first.
    idle_.reserve(drops_.size());
    live_.reserve(drops_.size());
    // With count 3 this pushes 2, 1, 0, and Release takes 0 first. Drops that come back later are
    // pushed on the same end, so the latest one returned is the next one reused.
    for (int i = count - 1; i >= 0; --i) idle_.push_back(i);
}

void WaterPool::MakeDrop(int index, Vector2 at) {
    Drop& drop = drops_[static_cast<std::size_t>(index)];
    GameObject* object = GameObject::Create("Drop", transform());
    // Built switched off, so the body is made once, with every setting in place.
    object->SetActive(false);
    object->setLayer(physics_.layer);
    object->transform()->setPosition({at.x, at.y, 0.0f});
    drop.object = object;
    drop.body = object->AddComponent<Rigidbody2D>();
    object->AddComponent<CircleCollider2D>();
    auto* marker = object->AddComponent<WaterDrop>();
    // The marker's way back to its entry: isLive, ReturnToPool and the destructor all go through
    // this pool and index.
    marker->pool_ = this;
    marker->index_ = index;
    // Must follow the AddComponent calls, since ApplyPhysics writes to the body and the circle
    // collider without checking that they exist.
    ApplyPhysics(drop);
    drop.body->setSimulated(false);
    if (shown_) object->SetActive(true);
}

void WaterPool::ApplyPhysics(Drop& drop) const {
    Rigidbody2D* body = drop.body;
    body->setUseAutoMass(true);     // the mass follows the density
    body->setFreezeRotation(true);  // round drops: turning only costs transform writes
    body->setAngularDrag(0.0f);
    body->setGravityScale(physics_.gravityScale);
    body->setDrag(physics_.linearDrag);
    drop.object->setLayer(physics_.layer);
    auto* circle = drop.object->GetComponent<CircleCollider2D>();
    circle->setRadius(physics_.radius);
    circle->setDensity(physics_.density);
    circle->setFriction(physics_.friction);
    circle->setBounciness(physics_.bounciness);
}

// Takes the drop at the back of idle_. A hidden pool still releases: the drop counts as live and
// can age, but its object stays off until ShowAll(true).
bool WaterPool::Release(Vector2 position, Vector2 velocity) {
    if (idle_.empty()) return false;
    const int index = idle_.back();
    idle_.pop_back();
    Drop& drop = drops_[static_cast<std::size_t>(index)];
    drop.age = 0.0f;
    drop.liveIndex = static_cast<int>(live_.size());
    live_.push_back(index);
    drop.body->setPosition(position);
    drop.body->setSimulated(true);
    // A drop that came back through Return or Age was switched off there; one straight from
    // Rebuild is already on if the pool is shown.
    if (shown_ && !drop.object->activeSelf()) drop.object->SetActive(true);
    drop.body->setVelocity(velocity);
    drop.body->WakeUp();
    return true;
}

// Removes a drop from live_ in constant time by moving the last entry into its place. With live_ =
// {4, 7, 9}, freeing drop 4 writes 9 to place 0, sets drop 9's liveIndex to 0 and leaves {9, 7}.
// The order of live_ therefore changes as drops return.
void WaterPool::MakeIdle(int index, bool switchOff) {
    Drop& drop = drops_[static_cast<std::size_t>(index)];
    // Makes a repeated return harmless: an idle drop is not pushed onto idle_ a second time.
    if (drop.liveIndex < 0) return;
    const int last = live_.back();
    live_[static_cast<std::size_t>(drop.liveIndex)] = last;
    drops_[static_cast<std::size_t>(last)].liveIndex = drop.liveIndex;
    live_.pop_back();
    // Cleared only after the move above: when the drop is itself the last entry, the move writes
    // its old place back into liveIndex.
    drop.liveIndex = -1;
    drop.age = 0.0f;
    if (drop.object == nullptr) return;  // a hole: nothing to reuse
    idle_.push_back(index);
    drop.body->setSimulated(false);
    if (switchOff && drop.object->activeSelf()) drop.object->SetActive(false);
}

void WaterPool::Return(int index) {
    if (index < 0 || index >= size()) return;
    MakeIdle(index, true);
}

// Idle drops that were switched off on their return are switched on here too. They stay
// unsimulated, and Draw does not reach them.
void WaterPool::ShowAll(bool shown) {
    shown_ = shown;
    for (Drop& drop : drops_) {
        if (drop.object != nullptr && drop.object->activeSelf() != shown) {
            drop.object->SetActive(shown);
        }
    }
}

void WaterPool::Age(float dt, float lifetime) {
    // Written as a negation so that a NaN lifetime also counts as no limit. Ages stand still while
    // there is no limit, so a lifetime set later counts from then, not from the release.
    if (!(lifetime > 0.0f) || live_.empty()) return;
    // Backwards: MakeIdle moves the last live drop into the freed place.
    for (int i = static_cast<int>(live_.size()) - 1; i >= 0; --i) {
        const int index = live_[static_cast<std::size_t>(i)];
        Drop& drop = drops_[static_cast<std::size_t>(index)];
        drop.age += dt;
        // With lifetime 2 and dt 0.5 a drop goes back on the fourth call, when its age reaches 2.
        // The entry moved into its place has already been aged in this pass.
        if (drop.age >= lifetime) MakeIdle(index, true);
    }
}

void WaterPool::Forget(int index) {
    if (index < 0 || index >= size()) return;
    Drop& drop = drops_[static_cast<std::size_t>(index)];
    if (drop.liveIndex >= 0) {
        MakeIdle(index, false);
    } else {
        std::erase(idle_, index);
    }
    drop.object = nullptr;
    drop.body = nullptr;
}

GameObject* WaterPool::DropObject(int index) const {
    if (index < 0 || index >= size()) return nullptr;
    return drops_[static_cast<std::size_t>(index)].object;
}

bool WaterPool::IsLive(int index) const {
    if (index < 0 || index >= size()) return false;
    return drops_[static_cast<std::size_t>(index)].liveIndex >= 0;
}

void WaterPool::LivePositions(std::vector<Vector2>& out) const {
    out.clear();
    for (int index : live_) {
        const Drop& drop = drops_[static_cast<std::size_t>(index)];
        out.push_back(drop.body->position());
    }
}

// ---------------------------------------------------------------------------------------------
// WaterPool: drawing
// ---------------------------------------------------------------------------------------------

namespace {
/// Rim segments of a drop's disc: blobs melt together, so a few corners do not show.
int DiscSegments(float pixelRadius) {
    // The radius is in pixels, so the corner count follows the zoom. At 100 pixels per unit, a
    // 0.06 collider drawn at scale 1.7 is 10.2 pixels and gets 10 segments.
    if (pixelRadius < 4.0f) return 6;
    if (pixelRadius < 12.0f) return 10;
    if (pixelRadius < 40.0f) return 14;
    return 24;
}

void AppendDisc(GeometryBatch& batch, Vector2 centre, float radius, Color32 color,
                const std::vector<Vector2>& unit) {
    // Indices count from here, because the batch already holds the discs added before this one.
    const int base = static_cast<int>(batch.vertices.size());
    const int n = static_cast<int>(unit.size());
    batch.vertices.push_back({centre, color, {0.5f, 0.5f}});
    for (const Vector2& u : unit) {
        batch.vertices.push_back({{centre.x + u.x * radius, centre.y + u.y * radius},
                                  color,
                                  {0.5f + 0.5f * u.x, 0.5f - 0.5f * u.y}});
    }
    for (int i = 0; i < n; ++i) {
        batch.indices.push_back(base);
        batch.indices.push_back(base + 1 + i);
        // The remainder closes the fan: with 6 rim points the last triangle joins the centre, base
        // + 6 and base + 1.
        batch.indices.push_back(base + 1 + (i + 1) % n);
    }
}
}  // namespace

void WaterPool::Draw(RenderContext& context) {
    if (live_.empty()) return;
    const Affine2& toPixels = context.worldToPixels();
    const float pixelsPerUnit = context.pixelsPerUnit();
    const float outer = physics_.radius * drawScale * pixelsPerUnit;
    // In shares of outer, the body disc has radius 0.78 and sits 0.3 lower. Its top edge is at
    // 0.48 above the drop's centre, leaving 0.52 of rim showing, while its bottom reaches 1.08 and
    // covers the rim there.
    const float inner = outer * 0.78f;
    // The body disc sits lower (screen y grows downwards), leaving a bright rim on top.
    const Vector2 lower = toPixels.ApplyVector({0.0f, -0.3f * physics_.radius * drawScale});

    const int segments = DiscSegments(outer);
    // Recomputed only when the zoom or drop size crosses a DiscSegments threshold. Both discs
    // share these points, so the smaller one uses the corner count chosen for outer.
    if (static_cast<int>(unitCircle_.size()) != segments) {
        unitCircle_.resize(static_cast<std::size_t>(segments));
        for (int i = 0; i < segments; ++i) {
            const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
            unitCircle_[static_cast<std::size_t>(i)] = {std::cos(a), std::sin(a)};
        }
    }
    const Color32 rim = surfaceColor.to32();
    const Color32 body = color.to32();
    GeometryBatch& batch = context.batch();
    // Two passes in one batch: every rim disc, then every body disc over them.
    for (int pass = 0; pass < 2; ++pass) {
        // Finishing one drop before the next would paint a rim over its neighbour's body and show
        // a seam where the two touch.
        for (int index : live_) {
            const Drop& d = drops_[static_cast<std::size_t>(index)];
            // A drop stays in live_ while ShowAll(false) or a switched-off holder hides it, so
            // visibility is tested here.
            if (!d.object->activeInHierarchy()) continue;
            const Vector2 centre = toPixels.Apply(d.body->position());
            if (pass == 0) {
                AppendDisc(batch, centre, outer, rim, unitCircle_);
            } else {
                AppendDisc(batch, centre + lower, inner, body, unitCircle_);
            }
        }
    }
    if (!batch.empty()) context.Submit(batch);
}

}  // namespace tug
