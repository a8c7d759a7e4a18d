// Memory of the engine holding a world against a raw Box2D loop holding the same world.
//
//   bench_compare_memory raw|engine [--frames N]
//
// Builds the 820-box pyramid either on a plain b2World stepped in a loop, or as GameObjects with
// Rigidbody2D and BoxCollider2D in a World running one fixed step per frame, runs 300 frames to
// settle, then counts heap allocations over N further frames (default 300). Prints one line:
//   <mode> peak_rss_kb=<K> allocs_per_frame=<A>
// Run each mode in its own process so the peaks do not mix; bench/run prints the ratio.
#include <box2d/box2d.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "bench/physics/scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody2d.h"

namespace {
std::atomic<long long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tug::bench {
namespace {

constexpr int kSettle = 300;

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double RunRaw(int frames) {
    auto world = std::make_unique<b2World>(b2Vec2{0.0f, -9.81f});
    Pyramid820([&](const BodySpec& spec) {
        b2BodyDef def;
        b2FixtureDef fixture;
        b2PolygonShape box;
        b2CircleShape circle;
        Describe(spec, def, fixture, box, circle);
        world->CreateBody(&def)->CreateFixture(&fixture);
    });
    auto step = [&] {
        world->Step(kStep, PhysicsScene2D::kVelocityIterations,
                    PhysicsScene2D::kPositionIterations);
    };
    for (int i = 0; i < kSettle; ++i) step();
    const long long before = gAllocations.load();
    for (int i = 0; i < frames; ++i) step();
    return static_cast<double>(gAllocations.load() - before) / frames;
}

double RunEngine(int frames) {
    auto world = std::make_unique<World>(std::make_unique<FixedStepClock>(kStep));
    world->AddSystem<Physics2DSystem>();
    Pyramid820([&](const BodySpec& spec) {
        GameObject* go = GameObject::Create("body");
        go->transform()->setPosition({spec.x, spec.y});
        if (spec.dynamic) {
            auto* rb = go->AddComponent<Rigidbody2D>();
            rb->setUseAutoMass(true);
            rb->setAngularDrag(0.0f);
        }
        auto* b = go->AddComponent<BoxCollider2D>();
        b->setSize({2.0f * spec.halfWidth, 2.0f * spec.halfHeight});
        b->setDensity(spec.density);
        b->setFriction(spec.friction);
    });
    world->RunFrames(kSettle);
    const long long before = gAllocations.load();
    world->RunFrames(frames);
    return static_cast<double>(gAllocations.load() - before) / frames;
}

}  // namespace
}  // namespace tug::bench

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "raw") != 0 && std::strcmp(argv[1], "engine") != 0)) {
        std::fprintf(stderr, "usage: bench_compare_memory raw|engine [--frames N]\n");
        return 2;
    }
    int frames = 300;
    if (argc >= 4 && std::strcmp(argv[2], "--frames") == 0)
        frames = std::max(1, std::atoi(argv[3]));
    const bool raw = std::strcmp(argv[1], "raw") == 0;
    const double perFrame = raw ? tug::bench::RunRaw(frames) : tug::bench::RunEngine(frames);
    std::printf("%s peak_rss_kb=%ld allocs_per_frame=%.2f\n", argv[1], tug::bench::PeakRssKb(),
                perFrame);
    return 0;
}
