// The particle-water kit in a headless world with the fixed-step clock: streams, the pool's
// life (stop, set up, show and hide), drains, lifetimes, cleanup with the level, and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/math/random.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/null_render_device.h"
#include "engine/render/render_system.h"
#include "engine/testing/world_test.h"
#include "engine/water/water_emitter.h"
#include "tests/render/alloc_counter.h"

namespace tug {
namespace {

/// Calls SetupPool from its OnDestroy, as a level's water controller does.
class SetsUpPoolOnDestroy : public Component {
  public:
    // Filled in by the test once both components exist. While it is null, OnDestroy does nothing.
    WaterEmitter* emitter = nullptr;
    void OnDestroy() override {
        if (emitter != nullptr) emitter->SetupPool();
    }
};

// Shared fixture: it registers the component types, adds the physics system and offers helpers
// that build spouts, walls and a glass in the world of WorldTest.
class WaterTest : public WorldTest {
  protected:
    void SetUp() override {
        RegisterWaterTypes();
        RegisterPhysicsTypes();
        world.AddSystem<Physics2DSystem>();
        // A fixed seed repeats the same random numbers from run to run, so the tolerances below do
        // not fail by chance.
        Random::InitState(7);
    }

    // The count is set before any pool exists, so the first Emit or SetupPool builds a pool of
    // that size. The returned pointer belongs to the new object and dangles once that object is
    // destroyed.
    WaterEmitter* Spout(Vector2 at, int count, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create("Spout", parent);
        go->transform()->setPosition({at.x, at.y, 0.0f});
        auto* emitter = go->AddComponent<WaterEmitter>();
        emitter->dropCount = count;
        return emitter;
    }

    // Takes the centre and the full size, not half extents. With `trigger` set the box reports
    // touches without blocking, which is how the sink of the drain test is made.
    GameObject* Wall(Vector2 centre, Vector2 size, bool trigger = false) {
        GameObject* go = GameObject::Create("Wall");
        go->transform()->setPosition({centre.x, centre.y, 0.0f});
        auto* box = go->AddComponent<BoxCollider2D>();
        box->setSize(size);
        box->setIsTrigger(trigger);
        return go;
    }

    /// A glass 2 wide with its floor's top at y = 0.
    void Glass() {
        // The floor is 0.2 high and centred at -0.1, so it spans y -0.2 to 0. The sides are 0.2
        // wide and centred at -1.1 and 1.1, which puts their inner faces at -1 and 1, and they
        // rise to y = 1.5 + 1.6 = 3.1.
        Wall({0.0f, -0.1f}, {2.2f, 0.2f});
        Wall({-1.1f, 1.5f}, {0.2f, 3.2f});
        Wall({1.1f, 1.5f}, {0.2f, 3.2f});
    }

    // Lists the whole pool in index order, idle drops included, not just the live ones. A slot
    // whose drop was destroyed yields a null entry, so callers that dereference need a full pool.
    static std::vector<GameObject*> DropObjects(const WaterEmitter& emitter) {
        std::vector<GameObject*> out;
        for (int i = 0; i < emitter.poolSize(); ++i) out.push_back(emitter.pool()->DropObject(i));
        return out;
    }

    // Passing true includes drops that are switched off. Without it a leaked but hidden drop would
    // go unnoticed.
    static int CountDropsInScenes() {
        return static_cast<int>(FindObjectsOfType<WaterDrop>(true).size());
    }
};

// ---- streams ----

TEST_F(WaterTest, AStreamReleasesItsDropsAtTheRateThenEnds) {
    WaterEmitter* emitter = Spout({0, 3}, 50);
    // 50 drops at 100 per second take half a second to come out.
    emitter->emissionRate = 100.0f;
    emitter->Emit();
    EXPECT_TRUE(emitter->isEmitting());
    EXPECT_EQ(emitter->poolSize(), 50) << "Emit sets the pool up when there is none";
    ASSERT_NE(emitter->holder(), nullptr);
    EXPECT_EQ(emitter->holder()->transform()->parent(), nullptr) << "the holder is a root";
    EXPECT_EQ(emitter->holder()->name(), "Spout (Water)");

    world.Step(0.25);  // 15 frames of 1/60 s
    // 0.25 s at 100 per second is 25 drops; the margin of one allows for a release that falls on a
    // frame edge.
    EXPECT_NEAR(emitter->aliveCount(), 25, 1);
    // The clock now stands at 0.75 s, past the half second the stream lasts, so it must have ended
    // by itself.
    world.Step(0.5);
    EXPECT_EQ(emitter->aliveCount(), 50);
    EXPECT_FALSE(emitter->isEmitting());
    EXPECT_EQ(emitter->pendingDrops(), 0);

    // Every drop came out of the nozzle and fell.
    std::vector<Vector2> positions;
    emitter->pool()->LivePositions(positions);
    for (Vector2 p : positions) {
        EXPECT_LT(p.y, 3.0f);
        EXPECT_LT(std::fabs(p.x), 1.0f);
    }
}

TEST_F(WaterTest, EmitCountsAndDurationsDecideTheStream) {
    struct Case {
        int count;
        float rate;
        float duration;
        double after;
        int alive;
    };
    // Worked out against a pool of 60. The first case asks for 20 and has time for 100, so the
    // argument overrides dropCount. In the second, 30 drops over 0.5 s makes 60 per second, hence
    // 15 after 0.25 s, where the rate of 10 would give two or three. The third has time for 200
    // drops and asks for 90, so the pool size is what stops it at 60.
    const Case cases[] = {
        {20, 100.0f, 0.0f, 1.0, 20},  // a count of its own
        {30, 10.0f, 0.5f, 0.25, 15},  // the duration wins over the rate
        {90, 100.0f, 0.0f, 2.0, 60},  // never more than the pool holds
    };
    for (const Case& c : cases) {
        WaterEmitter* emitter = Spout({0, 3}, 60);
        emitter->emissionRate = c.rate;
        emitter->emissionDuration = c.duration;
        emitter->Emit(c.count);
        world.Step(c.after);
        EXPECT_NEAR(emitter->aliveCount(), c.alive, 1) << c.count << " drops, rate " << c.rate;
        // The emitter is removed and a frame stepped before the next case puts its own spout in
        // the same place.
        Destroy(emitter->gameObject());
        world.StepFrames(1);
    }
}

TEST_F(WaterTest, WithoutARateAllDropsComeOutAtOnceWithoutOverlapping) {
    for (int count : {40, 43, 7}) {
        WaterEmitter* emitter = Spout({0, 1}, count);
        emitter->emissionRate = 0.0f;
        emitter->nozzleWidth = 1.0f;
        emitter->Emit();
        // No step lies between Emit and this check, so the drops must be released inside the call
        // itself.
        EXPECT_EQ(emitter->aliveCount(), count);
        EXPECT_FALSE(emitter->isEmitting());
        std::vector<Vector2> p;
        emitter->pool()->LivePositions(p);
        for (std::size_t i = 0; i < p.size(); ++i) {
            // Centres may reach half the nozzle width of 1, plus one radius.
            EXPECT_LT(std::fabs(p[i].x), 0.5f + emitter->dropRadius) << "within the nozzle";
            // Starting at i + 1 compares each pair once and keeps a drop from being compared with
            // itself.
            for (std::size_t j = i + 1; j < p.size(); ++j) {
                // Two discs just touch at twice the radius; the factor 0.99 forgives rounding for
                // neighbours packed that tightly.
                EXPECT_GE(Vector2::Distance(p[i], p[j]), 2.0f * emitter->dropRadius * 0.99f)
                    << count << " drops: " << i << " and " << j;
            }
        }
        Destroy(emitter->gameObject());
        world.StepFrames(1);
    }
}

TEST_F(WaterTest, StopEndsTheStreamAndKeepsTheDropsOut) {
    Glass();
    WaterEmitter* emitter = Spout({0, 2}, 100);
    emitter->emissionRate = 60.0f;
    emitter->Emit();
    // Half a second at 60 per second is about 30 drops, well short of the 100 asked for. The
    // stream is therefore stopped in the middle, and the check for more than 20 leaves room.
    world.Step(0.5);
    emitter->StopEmitting();
    const int out = emitter->aliveCount();
    EXPECT_GT(out, 20);
    EXPECT_FALSE(emitter->isEmitting());
    // A stream still running would add some 60 drops in this second, so an unchanged count shows
    // that it really stopped and that stopping recalls nothing.
    world.Step(1.0);
    EXPECT_EQ(emitter->aliveCount(), out);
    // This covers the whole pool, so the drops that were never released must be switched on as
    // well.
    for (GameObject* drop : DropObjects(*emitter)) EXPECT_TRUE(drop->activeSelf());
}

TEST_F(WaterTest, TheStreamFollowsTheEmitterAndItsTurn) {
    WaterEmitter* emitter = Spout({0, 0}, 10);
    // Gravity, spread and nozzle width are set to zero so that nothing but the emitter's position
    // and turn can affect the released drop.
    emitter->emissionRate = 0.0f;
    emitter->gravityScale = 0.0f;
    emitter->spread = 0.0f;
    emitter->initialVelocity = {0.0f, -2.0f};
    emitter->nozzleWidth = 0.0f;
    emitter->transform()->setPosition({4.0f, 1.0f, 0.0f});
    // A quarter turn maps (x, y) to (-y, x), so the local velocity (0, -2) becomes (2, 0) in the
    // world.
    emitter->transform()->setRotation(Quaternion::EulerZ(90.0f));  // local down is world +x
    emitter->Emit(1);
    // The body is read before any step, so it still holds the exact values it was released with.
    // The first drop released from a new pool is the one at index 0.
    Rigidbody2D* body = emitter->pool()->DropObject(0)->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(body->position().x, 4.0f, 1e-4f);
    EXPECT_NEAR(body->position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(body->velocity().y, 0.0f, 1e-4f);
}

// ---- the pool ----

TEST_F(WaterTest, SetupPoolDiscardsEveryDropAndWaitsIdleAtTheEmitter) {
    Glass();
    WaterEmitter* emitter = Spout({0, 2}, 30);
    emitter->emissionRate = 0.0f;
    emitter->Emit();
    world.Step(1.0);
    // The emitter moves away from where it poured, so the checks below can tell its present
    // position from the old one.
    emitter->transform()->setPosition({0.5f, 2.5f, 0.0f});
    emitter->SetupPool();
    EXPECT_EQ(emitter->aliveCount(), 0);
    EXPECT_EQ(emitter->poolSize(), 30);
    EXPECT_FALSE(emitter->isEmitting());
    for (GameObject* drop : DropObjects(*emitter)) {
        auto* body = drop->GetComponent<Rigidbody2D>();
        EXPECT_FALSE(body->simulated()) << "idle drops do not move";
        EXPECT_NEAR(body->position().x, 0.5f, 1e-4f);
        EXPECT_NEAR(body->position().y, 2.5f, 1e-4f);
    }
    // Half a second of gravity would carry a simulated body well below 2.5, so this proves that
    // idle drops are left out of the physics.
    world.Step(0.5);
    EXPECT_NEAR(emitter->pool()->DropObject(0)->transform()->position().y, 2.5f, 1e-4f)
        << "still waiting where the pool was set up";

    // Poured anew, from where the emitter is now.
    emitter->Emit();
    EXPECT_EQ(emitter->aliveCount(), 30);
    std::vector<Vector2> p;
    emitter->pool()->LivePositions(p);
    // The spout now stands at 2.5; the drops must start around it and not where the earlier water
    // had settled in the glass.
    for (Vector2 at : p) EXPECT_GT(at.y, 2.0f);
}

TEST_F(WaterTest, SetupPoolFollowsANewDropCountAndRefillsDestroyedDrops) {
    WaterEmitter* emitter = Spout({0, 2}, 20);
    emitter->emissionRate = 0.0f;
    emitter->Emit();
    // Destroys the drop behind the emitter's back. The slot stays in the pool as null and the live
    // count leaves it out.
    DestroyImmediate(emitter->pool()->DropObject(3));
    EXPECT_EQ(emitter->aliveCount(), 19) << "a drop destroyed elsewhere is no longer counted";
    EXPECT_EQ(emitter->pool()->DropObject(3), nullptr);
    emitter->SetupPool();
    // No frame has run since SetupPool, so the empty slot must have been refilled within the call.
    EXPECT_EQ(CountDropsInScenes(), 20);
    for (GameObject* drop : DropObjects(*emitter)) EXPECT_NE(drop, nullptr);

    emitter->dropCount = 12;
    emitter->SetupPool();
    // After shrinking, a frame is stepped before counting so that the removed drops have time to
    // go. Growing to 25 below is checked at once.
    world.StepFrames(1);
    EXPECT_EQ(emitter->poolSize(), 12);
    EXPECT_EQ(CountDropsInScenes(), 12);
    emitter->dropCount = 25;
    emitter->SetupPool();
    EXPECT_EQ(CountDropsInScenes(), 25);
}

TEST_F(WaterTest, ShowAllBeforeThePoolExistsIsHarmlessAndIsRemembered) {
    WaterEmitter* emitter = Spout({0, 2}, 10);
    emitter->ShowAll(true);
    // The last call wins: the emitter keeps "hidden" as its state although there is nothing to
    // hide yet, and neither call may build a pool.
    emitter->ShowAll(false);
    EXPECT_FALSE(emitter->hasPool());
    EXPECT_EQ(emitter->holder(), nullptr);
    world.StepFrames(2);

    emitter->emissionRate = 0.0f;
    emitter->Emit();
    EXPECT_EQ(emitter->aliveCount(), 10);
    // The remembered state is applied to the pool that Emit has just built. The drops count as
    // alive while their objects are switched off, so being out and being shown are separate
    // states.
    for (GameObject* drop : DropObjects(*emitter)) EXPECT_FALSE(drop->activeSelf());
    emitter->ShowAll(true);
    for (GameObject* drop : DropObjects(*emitter)) EXPECT_TRUE(drop->activeSelf());
}

TEST_F(WaterTest, HidingSwitchesEveryDropOffAndShowingPutsThemBackInPlace) {
    Glass();
    WaterEmitter* emitter = Spout({0, 1}, 60);
    emitter->emissionRate = 0.0f;
    emitter->nozzleWidth = 1.6f;
    emitter->dropCount = 60;
    emitter->SetupPool();
    // Leaving 20 drops idle matters, because showing must switch them on without releasing them.
    emitter->Emit(40);  // 20 stay idle in the pool
    world.Step(2.0);
    std::vector<Vector2> before;
    emitter->pool()->LivePositions(before);

    emitter->ShowAll(false);
    for (GameObject* drop : DropObjects(*emitter)) EXPECT_FALSE(drop->activeSelf());
    // A second of simulation while hidden: the drops must not fall, age away or return to the
    // pool.
    world.Step(1.0);
    EXPECT_EQ(emitter->aliveCount(), 40) << "hidden drops are still out";

    emitter->ShowAll(true);
    for (GameObject* drop : DropObjects(*emitter)) EXPECT_TRUE(drop->activeSelf());
    std::vector<Vector2> after;
    emitter->pool()->LivePositions(after);
    ASSERT_EQ(after.size(), before.size());
    // Positions are compared index by index, so LivePositions has to list the drops in the same
    // order both times.
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(Vector2::Distance(after[i], before[i]), 0.0f, 1e-4f) << "in place";
    }
    // The idle drops woke up switched on, but they stay idle: nothing pops out of the emitter.
    world.Step(0.5);
    EXPECT_EQ(emitter->aliveCount(), 40);
    int idleAtEmitter = 0;
    for (GameObject* drop : DropObjects(*emitter)) {
        // Idle drops are recognised by not being live and by resting at the spout's position, (0,
        // 1). With 40 of 60 poured, 20 must remain there.
        if (!drop->GetComponent<WaterDrop>()->isLive() &&
            Vector2::Distance(drop->transform()->position().xy(), {0, 1}) < 1e-4f) {
            ++idleAtEmitter;
        }
    }
    EXPECT_EQ(idleAtEmitter, 20);
}

// ---- drains and lifetimes ----

TEST_F(WaterTest, ADrainSendsTouchingDropsBackToThePool) {
    // The sink spans x -1.5 to 1.5 and y -1.2 to -0.8, wider than the nozzle of 1, and two seconds
    // is ample time to fall into it.
    GameObject* sink = Wall({0, -1}, {3, 0.4f}, true);
    auto* drain = sink->AddComponent<WaterDrain>();
    WaterEmitter* emitter = Spout({0, 1}, 30);
    emitter->emissionRate = 0.0f;
    emitter->nozzleWidth = 1.0f;
    emitter->Emit();
    world.Step(2.0);
    EXPECT_EQ(drain->drainedCount(), 30);
    EXPECT_EQ(emitter->aliveCount(), 0);
    // Drained drops are switched off, unlike drops that SetupPool leaves idle, so Emit has to
    // switch them on again.
    for (GameObject* drop : DropObjects(*emitter)) EXPECT_FALSE(drop->activeSelf());

    emitter->Emit();  // the same drops pour again
    EXPECT_EQ(emitter->aliveCount(), 30);
    // Still 30 objects: the second pour reuses the pool and creates nothing.
    EXPECT_EQ(CountDropsInScenes(), 30);
    for (GameObject* drop : DropObjects(*emitter)) EXPECT_TRUE(drop->activeSelf());
}

TEST_F(WaterTest, ASolidDrainTakesDropsToo) {
    // Not a trigger this time, so drops touch it through a blocking contact. The drain has to
    // react to both kinds of touch.
    GameObject* floor = Wall({0, -1}, {3, 0.4f});
    auto* drain = floor->AddComponent<WaterDrain>();
    WaterEmitter* emitter = Spout({0, 0}, 5);
    emitter->emissionRate = 0.0f;
    emitter->Emit();
    world.Step(1.0);
    EXPECT_EQ(drain->drainedCount(), 5);
    EXPECT_EQ(emitter->aliveCount(), 0);
}

TEST_F(WaterTest, LifetimesReturnDropsAndALoopingStreamReusesThem) {
    WaterEmitter* emitter = Spout({0, 0}, 20);
    // 40 drops per second living 0.25 s each keep about 10 out. Over two seconds some 80 are
    // released from a pool of 20, which works only if returned drops are poured again.
    emitter->emissionRate = 40.0f;
    emitter->dropLifetime = 0.25f;
    emitter->looping = true;
    emitter->Emit();
    // A looping stream has no last drop, and -1 stands for that where a finished stream reports 0.
    EXPECT_EQ(emitter->pendingDrops(), -1);
    world.Step(2.0);
    EXPECT_TRUE(emitter->isEmitting());
    EXPECT_NEAR(emitter->aliveCount(), 10, 2) << "rate x lifetime drops out at a time";
    emitter->StopEmitting();
    // Longer than one lifetime, so even the last drop released has aged out.
    world.Step(0.5);
    EXPECT_EQ(emitter->aliveCount(), 0);
}

// ---- cleanup with the level ----

TEST_F(WaterTest, DestroyingTheLevelTakesItsWaterAndANewLevelStartsClean) {
    // The order in which the components are added decides which is destroyed first. If the
    // controller goes first, SetupPool rebuilds a pool that the emitter must then remove; if the
    // emitter goes first, the late SetupPool must not leave new drops that nobody owns.
    for (bool controllerFirst : {true, false}) {
        SCOPED_TRACE(controllerFirst ? "set up on destroy, then the emitter goes"
                                     : "the emitter goes, then set up on destroy");
        GameObject* level = GameObject::Create("Level");
        GameObject* spout = GameObject::Create("Spout", level->transform());
        SetsUpPoolOnDestroy* controller = nullptr;
        if (controllerFirst) controller = spout->AddComponent<SetsUpPoolOnDestroy>();
        auto* emitter = spout->AddComponent<WaterEmitter>();
        if (!controllerFirst) controller = spout->AddComponent<SetsUpPoolOnDestroy>();
        controller->emitter = emitter;
        emitter->dropCount = 25;
        emitter->emissionRate = 0.0f;
        emitter->Emit();
        world.Step(0.5);
        // The holder is a root and not a child of the level, so destroying the level does not
        // reach it through the hierarchy. The Ref turns false once the object is gone, where a raw
        // pointer would dangle.
        Ref<GameObject> holder(emitter->holder());
        ASSERT_TRUE(holder);

        Destroy(level);
        world.StepFrames(1);
        EXPECT_FALSE(holder);
        EXPECT_EQ(CountDropsInScenes(), 0);

        // The level again: its own fresh pool and nothing of the last attempt.
        GameObject* again = GameObject::Create("Level");
        auto* fresh = Spout({0, 0}, 25, again->transform());
        fresh->SetupPool();
        fresh->emissionRate = 0.0f;
        fresh->Emit();
        world.StepFrames(1);
        EXPECT_EQ(CountDropsInScenes(), 25);
        EXPECT_EQ(fresh->aliveCount(), 25);
        Destroy(again);
        world.StepFrames(1);
        EXPECT_EQ(CountDropsInScenes(), 0);
    }
}

TEST_F(WaterTest, AnEmitterThatNeverWokeStillTakesItsPoolAlong) {
    GameObject* level = GameObject::Create("Level");
    // A component under an inactive parent does not wake, so removing the pool must not depend on
    // the emitter having woken. SetupPool still works in that state.
    level->SetActive(false);
    auto* emitter = Spout({0, 0}, 8, level->transform());
    emitter->SetupPool();
    EXPECT_EQ(CountDropsInScenes(), 8);
    Destroy(level);
    world.StepFrames(2);
    EXPECT_EQ(CountDropsInScenes(), 0);
}

// ---- data ----

TEST_F(WaterTest, ATemplateSetsTheEmitterAndItsDrain) {
    world.SetContentRoot(std::filesystem::path(TUG_SOURCE_DIR) / "tests/water/content");
    // Templates are cached, so the cache is emptied here to read from the new content root and
    // again at the end to keep this test's template from the tests that follow.
    Template::ClearCache();
    GameObject* spout = Instantiate(*Template::Load("templates/Spout"));
    auto* emitter = spout->GetComponent<WaterEmitter>();
    ASSERT_NE(emitter, nullptr);
    // These values must match templates/Spout in the test's content folder.
    EXPECT_EQ(emitter->dropCount, 40);
    EXPECT_FLOAT_EQ(emitter->dropRadius, 0.05f);
    EXPECT_EQ(emitter->sortingOrder, 3);
    emitter->Emit();
    EXPECT_EQ(emitter->aliveCount(), 40);
    EXPECT_EQ(emitter->pool()->sortingOrder, 3);
    world.Step(2.0);
    EXPECT_EQ(spout->transform()->Find("Sink")->GetComponent<WaterDrain>()->drainedCount(), 40);
    Template::ClearCache();
}

// ---- drawing ----

class WaterDrawTest : public WaterTest {
  protected:
    // The base set-up runs first, as the types and the physics system are needed here as well. The
    // screen and the device then get the same size, 540 by 960.
    void SetUp() override {
        WaterTest::SetUp();
        Screen::SetSize(540, 960);
        world.AddSystem<RenderSystem>(device);
        GameObject* camera = GameObject::Create("Main Camera");
        camera->setTag("MainCamera");
        camera->transform()->setPosition({0, 0, -10});
        camera->AddComponent<Camera>();
    }
    NullRenderDevice device{540, 960};
};

TEST_F(WaterDrawTest, LiveShownDropsAreDrawnInOneBatch) {
    WaterEmitter* emitter = Spout({0, 0}, 30);
    emitter->emissionRate = 0.0f;
    emitter->gravityScale = 0.0f;
    // With neither gravity nor speed the drops stay around the origin, in front of the camera,
    // while frames are counted.
    emitter->initialVelocity = {};
    emitter->SetupPool();
    world.StepFrames(1);
    EXPECT_EQ(device.lastFrameStats().drawCalls, 0) << "an idle pool draws nothing";

    emitter->Emit(10);
    world.StepFrames(1);
    const RenderStats ten = device.lastFrameStats();
    EXPECT_EQ(ten.drawCalls, 1);
    // Adds to the 10 drops already out and makes 30. Three times the drops must give three times
    // the triangles, yet still a single draw call.
    emitter->Emit(20);
    world.StepFrames(1);
    const RenderStats thirty = device.lastFrameStats();
    EXPECT_EQ(thirty.drawCalls, 1);
    EXPECT_EQ(thirty.triangles, 3 * ten.triangles) << "two discs per drop";

    emitter->ShowAll(false);
    world.StepFrames(1);
    EXPECT_EQ(device.lastFrameStats().drawCalls, 0);
}

TEST_F(WaterDrawTest, FramesOfMovingWaterAllocateNothing) {
    Glass();
    WaterEmitter* emitter = Spout({0, 2}, 150);
    emitter->emissionRate = 0.0f;
    emitter->nozzleWidth = 1.8f;
    emitter->dropLifetime = 100.0f;  // ageing runs too
    emitter->Emit();
    // This warm-up also lets buffers grow to their working size before counting begins.
    world.Step(1.0);  // splashing: contacts begin and end every step
    // Built after the warm-up, so the allocations of setting up and pouring are left out of the
    // count.
    testing::AllocationCounter counter;
    world.StepFrames(60);
    EXPECT_EQ(counter.count(), 0);
    // Shows that the water was really drawn, so the zero above does not come from frames with
    // nothing to do.
    EXPECT_EQ(device.lastFrameStats().drawCalls, 1);
}

}  // namespace
}  // namespace tug
