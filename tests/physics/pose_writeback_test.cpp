// Where a body's pose lands in its Transform after a step, under parents of every kind: a root,
// an untouched holder, a holder moved, turned and scaled while the body falls, a body moved to
// another parent. The Transform must always show the body's world pose.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/testing/world_test.h"

namespace tug {
namespace {

class PoseWritebackTest : public WorldTest {
  protected:
    void SetUp() override { world.AddSystem<Physics2DSystem>(); }

    Rigidbody2D* Ball(Transform* parent, Vector2 at) {
        GameObject* go = GameObject::Create("ball", parent);
        go->transform()->setPosition({at.x, at.y, 0.0f});
        auto* body = go->AddComponent<Rigidbody2D>();
        go->AddComponent<CircleCollider2D>()->setRadius(0.25f);
        return body;
    }

    static void ExpectShowsBody(const Rigidbody2D* body, const char* when) {
        const Vector3 shown = body->transform()->position();
        EXPECT_NEAR(shown.x, body->position().x, 1e-4f) << when;
        EXPECT_NEAR(shown.y, body->position().y, 1e-4f) << when;
        const float turn = body->transform()->rotation().eulerAngles().z - body->rotation();
        EXPECT_NEAR(std::remainder(turn, 360.0f), 0.0f, 1e-2f) << when;
    }
};

TEST_F(PoseWritebackTest, TransformShowsTheBodyWhateverItsParentsDo) {
    GameObject* top = GameObject::Create("top");
    GameObject* holder = GameObject::Create("holder", top->transform());
    Rigidbody2D* root = Ball(nullptr, {-3, 5});
    Rigidbody2D* held = Ball(holder->transform(), {0, 5});
    Rigidbody2D* moved = Ball(nullptr, {3, 5});
    held->setAngularVelocity(90.0f);
    world.Step(0.3);
    ExpectShowsBody(root, "a root");
    ExpectShowsBody(held, "under untouched parents");

    // The grandparent moves, turns and grows while the ball falls: the next steps write the
    // world pose through the new chain (the body stays where physics has it).
    top->transform()->setPosition({1.5f, -2.0f, 0.0f});
    top->transform()->setRotation(Quaternion::EulerZ(30.0f));
    top->transform()->setLocalScale({2.0f, 2.0f, 1.0f});
    world.Step(0.3);
    ExpectShowsBody(held, "after its grandparent moved");

    // Back to the identity, and a root body handed to the moved holder.
    top->transform()->setPosition({0, 0, 0});
    top->transform()->setRotation(Quaternion::EulerZ(0.0f));
    top->transform()->setLocalScale({1, 1, 1});
    moved->transform()->SetParent(holder->transform());
    holder->transform()->setPosition({0.5f, 0.0f, 0.0f});
    world.Step(0.3);
    ExpectShowsBody(held, "with the holder moved alone");
    ExpectShowsBody(moved, "moved under the holder");
    EXPECT_GT(held->velocity().magnitude(), 1.0f) << "the ball kept falling";
}

}  // namespace
}  // namespace tug
