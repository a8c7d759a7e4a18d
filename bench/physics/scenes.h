#pragma once
// The benchmark scenes, described once and built on a raw b2World, on the engine's
// PhysicsScene2D, or as GameObjects with physics components.
#include <box2d/box2d.h>

#include <functional>

namespace tug::bench {

constexpr float kStep = 0.02f;
constexpr int kSteps = 600;

/// One body with one box or circle.
struct BodySpec {
    bool dynamic = false;
    float x = 0.0f;
    float y = 0.0f;
    bool circle = false;
    float halfWidth = 0.5f;   // box
    float halfHeight = 0.5f;  // box
    float radius = 0.5f;      // circle
    float density = 1.0f;
    float friction = 0.4f;
    float restitution = 0.0f;
};

using AddBody = std::function<void(const BodySpec&)>;

/// Box2D's definitions of a spec; `box` and `circle` hold the shape the fixture points at.
inline void Describe(const BodySpec& spec, b2BodyDef& body, b2FixtureDef& fixture,
                     b2PolygonShape& box, b2CircleShape& circle) {
    body.type = spec.dynamic ? b2_dynamicBody : b2_staticBody;
    body.position = {spec.x, spec.y};
    if (spec.circle) {
        circle.m_radius = spec.radius;
        fixture.shape = &circle;
    } else {
        box.SetAsBox(spec.halfWidth, spec.halfHeight);
        fixture.shape = &box;
    }
    fixture.density = spec.density;
    fixture.friction = spec.friction;
    fixture.restitution = spec.restitution;
}

inline BodySpec StaticBox(float x, float y, float hw, float hh) {
    BodySpec s;
    s.x = x;
    s.y = y;
    s.halfWidth = hw;
    s.halfHeight = hh;
    return s;
}

/// 500 dynamic boxes and circles in a 20 x 25 grid over a wide floor.
inline void Bodies500(const AddBody& add) {
    add(StaticBox(0.0f, 0.0f, 40.0f, 0.5f));
    for (int i = 0; i < 500; ++i) {
        BodySpec s;
        s.dynamic = true;
        s.x = -19.0f + static_cast<float>(i % 20) * 2.0f;
        s.y = 2.0f + static_cast<float>(i / 20) * 1.2f;
        s.circle = i % 2 == 1;
        s.halfWidth = s.halfHeight = s.radius = 0.4f;
        add(s);
    }
}

/// A pyramid of 820 boxes (40 rows) on a floor.
inline void Pyramid820(const AddBody& add) {
    add(StaticBox(0.0f, -0.5f, 40.0f, 0.5f));
    const float half = 0.5f;
    const int rows = 40;
    for (int row = 0; row < rows; ++row) {
        const int count = rows - row;
        const float x0 = -static_cast<float>(count - 1) * half * 1.05f;
        for (int i = 0; i < count; ++i) {
            BodySpec s;
            s.dynamic = true;
            s.x = x0 + static_cast<float>(i) * 2.0f * half * 1.05f;
            s.y = half + static_cast<float>(row) * 2.0f * half;
            s.halfWidth = s.halfHeight = half;
            s.friction = 0.6f;
            add(s);
        }
    }
}

/// 1,000 small drops poured in a block into a glass (a floor and two walls).
inline void Pile1000(const AddBody& add) {
    add(StaticBox(0.0f, 0.0f, 2.0f, 0.1f));
    add(StaticBox(-2.1f, 3.9f, 0.1f, 4.0f));
    add(StaticBox(2.1f, 3.9f, 0.1f, 4.0f));
    for (int i = 0; i < 1000; ++i) {
        BodySpec s;
        s.dynamic = true;
        s.x = -1.8f + static_cast<float>(i % 25) * 0.15f;
        s.y = 0.5f + static_cast<float>(i / 25) * 0.15f;
        s.circle = true;
        s.radius = 0.05f;
        s.friction = 0.1f;
        s.restitution = 0.1f;
        add(s);
    }
}

}  // namespace tug::bench
