// Our physics step against raw Box2D 2.4 on identical worlds, side by side in one run.
//
// Each scene is built twice, on a plain b2World and on the engine's PhysicsScene2D (which adds
// contact buffering, handles and joint-break checks), in the same order (the engine's ground
// body is mirrored on the raw side). Then both are stepped in lockstep, alternating which goes
// first, each step timed on its own. The table gives the ratio of the median step times and of
// the 95th-percentile step times, and checks that both worlds end with the same bodies at the
// same places (the timings would otherwise compare different work).
//
//   bench_compare_physics [--steps N]      prints one line per scene, exit 1 when worlds differ
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/physics/scenes.h"
#include "engine/physics/physics_scene.h"

namespace tug::bench {
namespace {

/// Creates bodies and joints on one side; returns the b2Body for joint definitions.
struct Builder {
    std::function<b2Body*(const b2BodyDef&, const b2FixtureDef&)> body;
    std::function<void(const b2JointDef&)> joint;
};
using Scene = void (*)(const Builder&);

void FromSpecs(void (*specs)(const AddBody&), const Builder& b) {
    specs([&](const BodySpec& spec) {
        b2BodyDef def;
        b2FixtureDef fixture;
        b2PolygonShape box;
        b2CircleShape circle;
        Describe(spec, def, fixture, box, circle);
        b.body(def, fixture);
    });
}

void Pyramid(const Builder& b) {
    FromSpecs(Pyramid820, b);
}
void Drops(const Builder& b) {
    FromSpecs(Pile1000, b);
}

/// 2,025 small boxes (45 x 45) inside a closed box that turns slowly.
void Tumbler(const Builder& b) {
    b2BodyDef drumDef;
    drumDef.type = b2_kinematicBody;
    drumDef.position = {0.0f, 10.0f};
    drumDef.angularVelocity = 0.25f;
    b2PolygonShape wall;
    b2FixtureDef wallFixture;
    wallFixture.shape = &wall;
    wall.SetAsBox(0.5f, 10.0f, {10.0f, 0.0f}, 0.0f);
    // The drum is four kinematic walls turning together about its centre.
    for (int side = 0; side < 4; ++side) {
        b2BodyDef def = drumDef;
        def.angle = static_cast<float>(side) * b2_pi / 2.0f;
        b.body(def, wallFixture);
    }
    b2PolygonShape box;
    box.SetAsBox(0.125f, 0.125f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1.0f;
    fixture.friction = 0.4f;
    for (int i = 0; i < 45; ++i) {
        for (int j = 0; j < 45; ++j) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = {-7.0f + static_cast<float>(i) * 0.31f,
                            3.0f + static_cast<float>(j) * 0.31f};
            b.body(def, fixture);
        }
    }
}

/// A hanging chain of 200 links on hinges.
void Chain(const Builder& b) {
    b2BodyDef groundDef;
    b2PolygonShape ground;
    ground.SetAsBox(1.0f, 0.1f);
    b2FixtureDef groundFixture;
    groundFixture.shape = &ground;
    b2Body* previous = b.body(groundDef, groundFixture);
    b2PolygonShape link;
    link.SetAsBox(0.25f, 0.06f);
    b2FixtureDef fixture;
    fixture.shape = &link;
    fixture.density = 20.0f;
    fixture.friction = 0.2f;
    for (int i = 0; i < 200; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = {0.25f + 0.5f * static_cast<float>(i), 0.0f};
        b2Body* body = b.body(def, fixture);
        b2RevoluteJointDef hinge;
        hinge.Initialize(previous, body, {0.5f * static_cast<float>(i), 0.0f});
        b.joint(hinge);
        previous = body;
    }
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t at = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1)));
    return v[at];
}

struct Outcome {
    double median = 0.0, p95 = 0.0;
    int rawBodies = 0, engineBodies = 0;
    double maxDistance = 0.0;
};

Outcome Compare(Scene scene, int steps) {
    b2World raw({0.0f, -9.81f});
    {
        // The engine's scene starts with a static ground body at the origin; so does this one.
        b2BodyDef ground;
        raw.CreateBody(&ground);
    }
    scene({[&](const b2BodyDef& def, const b2FixtureDef& f) {
               b2Body* body = raw.CreateBody(&def);
               body->CreateFixture(&f);
               return body;
           },
           [&](const b2JointDef& def) { raw.CreateJoint(&def); }});

    PhysicsScene2D engine;
    int owner = 0;
    scene({[&](const b2BodyDef& def, const b2FixtureDef& f) {
               BodyHandle2D body = engine.CreateBody(def, {&owner});
               engine.CreateFixture(body, f, {&owner});
               return engine.GetBody(body);
           },
           [&](const b2JointDef& def) { engine.CreateJoint(def, {&owner}); }});

    std::vector<ContactEvent2D> contacts;
    std::vector<JointBreakEvent2D> breaks;
    std::vector<double> rawTimes, engineTimes;
    auto stepRaw = [&] {
        auto t0 = std::chrono::steady_clock::now();
        raw.Step(kStep, PhysicsScene2D::kVelocityIterations, PhysicsScene2D::kPositionIterations);
        rawTimes.push_back(Seconds(std::chrono::steady_clock::now() - t0));
    };
    auto stepEngine = [&] {
        auto t0 = std::chrono::steady_clock::now();
        engine.Step(kStep);
        engine.TakeEvents(contacts, breaks);  // what the physics system does after every step
        engineTimes.push_back(Seconds(std::chrono::steady_clock::now() - t0));
        benchmark::DoNotOptimize(contacts.size());
    };
    for (int i = 0; i < steps; ++i) {
        if (i % 2 == 0) {
            stepRaw();
            stepEngine();
        } else {
            stepEngine();
            stepRaw();
        }
    }

    Outcome out;
    out.median = Percentile(engineTimes, 0.5) / Percentile(rawTimes, 0.5);
    out.p95 = Percentile(engineTimes, 0.95) / Percentile(rawTimes, 0.95);
    out.rawBodies = raw.GetBodyCount();
    out.engineBodies = engine.world().GetBodyCount();
    const b2Body* a = raw.GetBodyList();
    const b2Body* b = engine.world().GetBodyList();
    for (; a != nullptr && b != nullptr; a = a->GetNext(), b = b->GetNext()) {
        const b2Vec2 d = a->GetPosition() - b->GetPosition();
        out.maxDistance = std::max(out.maxDistance, static_cast<double>(d.Length()));
    }
    return out;
}

}  // namespace
}  // namespace tug::bench

int main(int argc, char** argv) {
    int steps = tug::bench::kSteps;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--steps") == 0) steps = std::max(10, std::atoi(argv[i + 1]));
    }
    struct Named {
        const char* name;
        tug::bench::Scene scene;
    };
    const Named scenes[] = {{"pyramid 820 boxes", tug::bench::Pyramid},
                            {"tumbler 2025 boxes", tug::bench::Tumbler},
                            {"1000 drops", tug::bench::Drops},
                            {"joint chain 200", tug::bench::Chain}};
    bool same = true;
    for (const Named& s : scenes) {
        tug::bench::Outcome o = tug::bench::Compare(s.scene, steps);
        const bool ok = o.rawBodies == o.engineBodies && o.maxDistance <= 1e-4;
        same = same && ok;
        std::printf("physics  %-22s median %.3f  p95 %.3f  (goal 1.10 / 1.20)  bodies %d/%d  %s\n",
                    s.name, o.median, o.p95, o.engineBodies, o.rawBodies,
                    ok ? "same end" : "WORLDS DIFFER");
    }
    return same ? 0 : 1;
}
