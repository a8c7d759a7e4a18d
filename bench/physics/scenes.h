#pragma once
// The benchmark scenes, described once and built either on a raw b2World or through the engine.
#include <box2d/box2d.h>

#include <functional>

namespace tug::bench {

constexpr float kStep = 0.02f;
constexpr int kSteps = 600;

/// One body to build: its definition and a single fixture.
struct BodySpec {
    b2BodyDef body;
    b2FixtureDef fixture;
};

using AddBody = std::function<void(const BodySpec&)>;

/// 500 dynamic boxes and circles in a 20 x 25 grid over a wide floor.
inline void Bodies500(const AddBody& add) {
    b2PolygonShape floor;
    floor.SetAsBox(40.0f, 0.5f);
    BodySpec ground;
    ground.fixture.shape = &floor;
    add(ground);
    b2PolygonShape box;
    box.SetAsBox(0.4f, 0.4f);
    b2CircleShape circle;
    circle.m_radius = 0.4f;
    for (int i = 0; i < 500; ++i) {
        BodySpec spec;
        spec.body.type = b2_dynamicBody;
        spec.body.position = {-19.0f + static_cast<float>(i % 20) * 2.0f,
                              2.0f + static_cast<float>(i / 20) * 1.2f};
        spec.fixture.shape = i % 2 == 0 ? static_cast<const b2Shape*>(&box) : &circle;
        spec.fixture.density = 1.0f;
        spec.fixture.friction = 0.4f;
        add(spec);
    }
}

/// A pyramid of 820 boxes (40 rows) on a floor.
inline void Pyramid820(const AddBody& add) {
    b2PolygonShape floor;
    floor.SetAsBox(40.0f, 0.5f);
    BodySpec ground;
    ground.body.position = {0.0f, -0.5f};
    ground.fixture.shape = &floor;
    add(ground);
    b2PolygonShape box;
    const float half = 0.5f;
    box.SetAsBox(half, half);
    const int rows = 40;
    for (int row = 0; row < rows; ++row) {
        const int count = rows - row;
        const float x0 = -static_cast<float>(count - 1) * half * 1.05f;
        for (int i = 0; i < count; ++i) {
            BodySpec spec;
            spec.body.type = b2_dynamicBody;
            spec.body.position = {x0 + static_cast<float>(i) * 2.0f * half * 1.05f,
                                  half + static_cast<float>(row) * 2.0f * half};
            spec.fixture.shape = &box;
            spec.fixture.density = 1.0f;
            spec.fixture.friction = 0.6f;
            add(spec);
        }
    }
}

/// 1,000 small drops poured in a block into a glass (a floor and two walls).
inline void Pile1000(const AddBody& add) {
    b2PolygonShape floor;
    floor.SetAsBox(2.0f, 0.1f);
    b2PolygonShape wall;
    wall.SetAsBox(0.1f, 4.0f);
    BodySpec bottom;
    bottom.fixture.shape = &floor;
    add(bottom);
    for (float x : {-2.1f, 2.1f}) {
        BodySpec side;
        side.body.position = {x, 3.9f};
        side.fixture.shape = &wall;
        add(side);
    }
    b2CircleShape drop;
    drop.m_radius = 0.05f;
    for (int i = 0; i < 1000; ++i) {
        BodySpec spec;
        spec.body.type = b2_dynamicBody;
        spec.body.position = {-1.8f + static_cast<float>(i % 25) * 0.15f,
                              0.5f + static_cast<float>(i / 25) * 0.15f};
        spec.fixture.shape = &drop;
        spec.fixture.density = 1.0f;
        spec.fixture.friction = 0.1f;
        spec.fixture.restitution = 0.1f;
        add(spec);
    }
}

}  // namespace tug::bench
