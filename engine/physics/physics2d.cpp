/*
 * Answers the game's physics queries and settings by passing them to the physics system of the
 * current World, then turns raw fixture results into colliders, bodies and transforms. Each call
 * looks the system up afresh, so nothing is cached between worlds; with no current World, reads
 * give defaults, writes do nothing and queries come back empty. Query results pass a layer and
 * trigger filter inside the scene, and the list queries then merge the fixtures of one collider
 * into one entry. Enum names for loading by name are registered during static initialisation.
 */
#include "engine/physics/physics2d.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"

namespace tug {

namespace {

// The chain uses &&, so a registration that returned false would stop the ones after it. Nothing
// reads the constant; it exists to run the calls.
[[maybe_unused]] const bool kEnumNames =
    EnumNames<RigidbodyType2D>::Register({{"Dynamic", RigidbodyType2D::Dynamic},
                                          {"Kinematic", RigidbodyType2D::Kinematic},
                                          {"Static", RigidbodyType2D::Static}}) &&
    EnumNames<ForceMode2D>::Register(
        {{"Force", ForceMode2D::Force}, {"Impulse", ForceMode2D::Impulse}}) &&
    EnumNames<CapsuleDirection2D>::Register({{"Vertical", CapsuleDirection2D::Vertical},
                                             {"Horizontal", CapsuleDirection2D::Horizontal}});

// The mask holds one bit per layer: mask 5 (binary 101) shifted right by layer 2 gives 1, a match,
// while by layer 1 it gives 2, whose low bit is 0. The range test comes first because shifting a
// 32-bit value by a negative count or by 32 and more is undefined.
bool InLayers(const Collider2D* collider, int layerMask) {
    const int layer = collider->gameObject()->layer();
    if (layer < 0 || layer > 31) return false;
    return (static_cast<unsigned>(layerMask) >> layer) & 1u;
}

// The callback holds a reference to the system, so the filter must not outlive it; here it is used
// up within the query call. With kAllLayers no callback is set, which saves a lookup per fixture
// and leaves fixtures without a collider for the callers to drop.
QueryFilter2D FilterFor(const Physics2DSystem& system, int layerMask) {
    QueryFilter2D filter;
    filter.includeSensors = system.queriesHitTriggers;
    if (layerMask != Physics2D::kAllLayers) {
        filter.accept = [&system, layerMask](FixtureHandle2D f) {
            const Collider2D* c = system.ColliderOf(f);
            return c != nullptr && InLayers(c, layerMask);
        };
    }
    return filter;
}

RaycastHit2D ToHit(const Physics2DSystem& system, const RayHit2D& hit) {
    RaycastHit2D out;
    out.collider = system.ColliderOf(hit.fixture);
    // A fixture with no collider gives an empty hit, which reads as false.
    if (out.collider == nullptr) return {};
    out.rigidbody = out.collider->attachedRigidbody();
    out.transform = out.collider->transform();
    out.point = hit.point;
    out.normal = hit.normal;
    out.distance = hit.distance;
    out.fraction = hit.fraction;
    return out;
}

}  // namespace

Vector2 Physics2D::gravity() {
    Physics2DSystem* system = Physics2DSystem::Current();
    return system != nullptr ? system->scene().gravity() : Vector2{0.0f, -9.81f};
}

void Physics2D::setGravity(Vector2 value) {
    if (Physics2DSystem* system = Physics2DSystem::Current()) system->scene().setGravity(value);
}

bool Physics2D::queriesHitTriggers() {
    Physics2DSystem* system = Physics2DSystem::Current();
    return system == nullptr || system->queriesHitTriggers;
}

void Physics2D::setQueriesHitTriggers(bool value) {
    if (Physics2DSystem* system = Physics2DSystem::Current()) system->queriesHitTriggers = value;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
    std::vector<Collider2D*> out;
    Physics2DSystem* system = Physics2DSystem::Current();
    if (system == nullptr) return out;
    std::vector<FixtureHandle2D> hits;
    system->scene().OverlapPointAll(point, hits, {},
                                    FilterFor(*system, layerMask));  // newest first
    // A collider can own several fixtures at the same point, so it is added on its first
    // appearance. This keeps the newest-first order, which the stable sort below then preserves
    // among equal z values.
    for (FixtureHandle2D f : hits) {
        Collider2D* c = system->ColliderOf(f);
        if (c != nullptr && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    // Nearest the camera first: the lowest z.
    std::stable_sort(out.begin(), out.end(), [](const Collider2D* a, const Collider2D* b) {
        return a->transform()->position().z < b->transform()->position().z;
    });
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    std::vector<Collider2D*> all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    Physics2DSystem* system = Physics2DSystem::Current();
    if (system == nullptr) return {};
    RayHit2D hit;
    if (!system->scene().Raycast(origin, direction, distance, hit, FilterFor(*system, layerMask))) {
        return {};
    }
    return ToHit(*system, hit);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                int layerMask) {
    std::vector<RaycastHit2D> out;
    Physics2DSystem* system = Physics2DSystem::Current();
    if (system == nullptr) return out;
    std::vector<RayHit2D> hits;
    system->scene().RaycastAll(origin, direction, distance, hits, FilterFor(*system, layerMask));
    for (const RayHit2D& hit : hits) {
        RaycastHit2D h = ToHit(*system, hit);
        if (!h) continue;
        // One hit per collider: its nearest piece.
        bool seen = std::any_of(out.begin(), out.end(),
                                [&](const RaycastHit2D& o) { return o.collider == h.collider; });
        // Hits are appended in the order the scene gave them, with no sorting here.
        if (!seen) out.push_back(h);
    }
    return out;
}

void RegisterPhysicsTypes() {
    TUG_USE_TYPE(Rigidbody2D);
    TUG_USE_TYPE(Collider2D);
    TUG_USE_TYPE(BoxCollider2D);
    TUG_USE_TYPE(CircleCollider2D);
    TUG_USE_TYPE(PolygonCollider2D);
    TUG_USE_TYPE(CapsuleCollider2D);
    TUG_USE_TYPE(EdgeCollider2D);
    TUG_USE_TYPE(Joint2D);
    TUG_USE_TYPE(TargetJoint2D);
    TUG_USE_TYPE(SpringJoint2D);
    TUG_USE_TYPE(DistanceJoint2D);
    TUG_USE_TYPE(FixedJoint2D);
    TUG_USE_TYPE(HingeJoint2D);
    TUG_USE_TYPE(SliderJoint2D);
}

}  // namespace tug
