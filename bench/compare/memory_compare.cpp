// Memory of the engine holding a world against a raw Box2D + SDL loop holding the same world.
//
//   bench_compare_memory raw|engine [--frames N]
//
// Both open a 540 x 960 window and hold the 820-box pyramid: the raw loop on a plain b2World,
// stepped and drawn as filled rectangles through an SDL_Renderer every frame; the engine as
// GameObjects with Rigidbody2D, BoxCollider2D and SpriteRenderer in a World with the physics
// and render systems over the SDL device, one fixed step per frame. Each runs 300 frames to
// settle, then counts C++ heap allocations over N further frames (default 300). Prints:
//   <mode> peak_rss_kb=<K> allocs_per_frame=<A>
// Needs a display ($DISPLAY; bench/run starts Xvfb). Run each mode in its own process so the
// peaks do not mix; bench/run prints the ratio.
#include <SDL.h>
#include <box2d/box2d.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "bench/physics/scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_render_device.h"
#include "engine/render/sprite_renderer.h"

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

// The view both sides draw: 48 m of height centred over the pyramid.
constexpr float kViewHalfHeight = 24.0f;
constexpr float kViewCentreY = 20.0f;
constexpr int kWidth = 540, kHeight = 960;

double RunRaw(int frames) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return -1.0;
    SDL_Window* window = SDL_CreateWindow("raw", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          kWidth, kHeight, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) return -1.0;
    auto world = std::make_unique<b2World>(b2Vec2{0.0f, -9.81f});
    Pyramid820([&](const BodySpec& spec) {
        b2BodyDef def;
        b2FixtureDef fixture;
        b2PolygonShape box;
        b2CircleShape circle;
        Describe(spec, def, fixture, box, circle);
        world->CreateBody(&def)->CreateFixture(&fixture);
    });
    const float pixelsPerMetre = static_cast<float>(kHeight) / (2.0f * kViewHalfHeight);
    auto frame = [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        world->Step(kStep, PhysicsScene2D::kVelocityIterations,
                    PhysicsScene2D::kPositionIterations);
        SDL_SetRenderDrawColor(renderer, 0x1E, 0x2A, 0x4A, 0xFF);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, 0xFF, 0x8A, 0x3D, 0xFF);
        for (b2Body* b = world->GetBodyList(); b != nullptr; b = b->GetNext()) {
            const b2AABB box = b->GetFixtureList()->GetAABB(0);
            SDL_FRect rect{kWidth / 2.0f + box.lowerBound.x * pixelsPerMetre,
                           kHeight / 2.0f - (box.upperBound.y - kViewCentreY) * pixelsPerMetre,
                           (box.upperBound.x - box.lowerBound.x) * pixelsPerMetre,
                           (box.upperBound.y - box.lowerBound.y) * pixelsPerMetre};
            SDL_RenderFillRectF(renderer, &rect);
        }
        SDL_RenderPresent(renderer);
    };
    for (int i = 0; i < kSettle; ++i) frame();
    const long long before = gAllocations.load();
    for (int i = 0; i < frames; ++i) frame();
    const double perFrame = static_cast<double>(gAllocations.load() - before) / frames;
    world.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return perFrame;
}

double RunEngine(int frames) {
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    std::unique_ptr<Window> window = Window::Create(options);
    if (!window) return -1.0;
    std::unique_ptr<SdlRenderDevice> device = SdlRenderDevice::Create(*window);
    if (!device) return -1.0;
    Screen::SetSize(device->width(), device->height());
    auto world = std::make_unique<World>(std::make_unique<FixedStepClock>(kStep));
    world->AddSystem<Physics2DSystem>();
    world->AddSystem<RenderSystem>(*device);
    GameObject* eye = GameObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform()->setPosition({0.0f, kViewCentreY, -10.0f});
    eye->AddComponent<Camera>()->orthographicSize = kViewHalfHeight;
    auto shape = Sprite::Shape(SpriteShape::Rectangle);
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
        auto* sprite = go->AddComponent<SpriteRenderer>();
        sprite->sprite = shape;
        sprite->drawMode = SpriteDrawMode::Sliced;
        sprite->size = {2.0f * spec.halfWidth, 2.0f * spec.halfHeight};
    });
    std::vector<PlatformEvent> events;
    auto frame = [&] {
        events.clear();
        window->PollEvents(events);
        world->Frame();
    };
    for (int i = 0; i < kSettle; ++i) frame();
    const long long before = gAllocations.load();
    for (int i = 0; i < frames; ++i) frame();
    const double perFrame = static_cast<double>(gAllocations.load() - before) / frames;
    world.reset();
    device.reset();
    window.reset();
    return perFrame;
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
    if (perFrame < 0.0) {
        std::fprintf(stderr, "bench_compare_memory: no window (is DISPLAY set?)\n");
        return 1;
    }
    std::printf("%s peak_rss_kb=%ld allocs_per_frame=%.2f\n", argv[1], tug::bench::PeakRssKb(),
                perFrame);
    return 0;
}
