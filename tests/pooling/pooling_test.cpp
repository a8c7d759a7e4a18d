// The pool framework in a headless world with the fixed-step clock: the object pool and its
// reset of reused instances, PoolManager over the shipped pool template, PoolElement and its
// timed despawns, the two effects, the scene-object helpers and PoolPolling.
#include <gtest/gtest.h>

#include "effects/pooling/effect.h"
#include "effects/pooling/gameobject_extension.h"
#include "effects/pooling/object_pool.h"
#include "effects/pooling/pool_element.h"
#include "effects/pooling/pool_manager.h"
#include "effects/pooling/pool_polling.h"
#include "effects/pooling/register_pooling_types.h"
#include "engine/core/template.h"
#include "engine/log/log.h"
#include "engine/os/os.h"
#include "engine/particles/particle_system.h"
#include "engine/testing/world_test.h"
#include "engine/tween/tween_system.h"
#include "game/setting_data.h"

namespace tug {
namespace {

/// Counts its enables and remembers its value when enabled.
class Counter : public Component {
  public:
    // The default differs from the 3 and 1 that Crate() sets, so a reset to the class default
    // instead of the template would be noticed.
    int value = 0;
    // Snapshot taken in OnEnable. It tells whether the template's values were in place before the
    // component was enabled; -1 means it has not been enabled yet.
    int valueAtEnable = -1;
    int enables = 0;
    // Binds the "value" key of the template JSON. The other two fields are bookkeeping and are not
    // described to the template system.
    static void Reflect(TypeBuilder<Counter>& t) { t.field("value", &Counter::value); }
    void OnEnable() override {
        ++enables;
        valueAtEnable = value;
    }
};
TUG_COMPONENT(Counter, Component)

class PoolingTest : public WorldTest {
  protected:
    // Templates name their components by string, so the types are registered before the first
    // template is loaded.
    void SetUp() override {
        RegisterPoolingTypes();
        TUG_USE_TYPE(Counter);
        world.AddSystem<TweenSystem>();
        manager = Instantiate(*Template::Load("pools/PoolManager"))->GetComponent<PoolManager>();
        // The pool behind SpawnObject and SpawnPoolElement. SpawnDontDestroy uses a different one,
        // which matters when an instance is handed back.
        pool = manager->poolDestroy.get();
    }
    // The settings are static and outlive the world. Resetting them here, even after a failed
    // assertion, keeps a switched-off vibration from leaking into the next test.
    void TearDown() override { SettingData::ResetState(); }

    /// A crate: a pooled root with a Counter (value 3) and a lid child with another (value 1).
    static Prefab Crate() {
        // Parsed once, so each call hands out the same template. Spawning and idleCount(Crate())
        // look instances up by it and must agree on which one is meant.
        static const auto crate = Template::Parse(R"({
          "name": "Crate",
          "transform": {"scale": 2},
          "components": [{"type": "Counter", "value": 3}, {"type": "PoolElement"}],
          "children": [{"name": "Lid", "components": [{"type": "Counter", "value": 1}]}]
        })",
                                                  "crate");
        return crate;
    }
    // Parses anew on each call, so callers keep the result and use that one Prefab for spawning
    // and for counting.
    static Prefab WithComponent(const char* json, const char* name) {
        return Template::Parse(json, name);
    }

    PoolManager* manager = nullptr;
    ObjectPool* pool = nullptr;
};

// ---- the object pool ----

TEST_F(PoolingTest, AReusedInstanceComesBackAsTheTemplateDescribesIt) {
    Transform* first = manager->SpawnObject(Crate(), {1, 2, 0}, Quaternion::EulerZ(30));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position(), (Vector3{1, 2, 0}));
    auto* counter = first->GetComponent<Counter>();
    // 3 comes from the template. The class default of 0 would mean OnEnable ran before the fields
    // were applied.
    EXPECT_EQ(counter->valueAtEnable, 3);

    // Everything a player's game could change on the instance while it is out.
    counter->value = 99;
    // Disabling the component and, below, deactivating the child are separate switches, and both
    // have to be restored.
    counter->setEnabled(false);
    first->Find("Lid")->gameObject()->SetActive(false);
    first->Find("Lid")->GetComponent<Counter>()->value = 42;
    first->Find("Lid")->setLocalPosition({7, 7, 0});
    first->setLocalScale({5, 5, 5});
    manager->DespawnObject(first);

    Transform* again = manager->SpawnObject(Crate());
    // Must be the same instance, or the checks below would merely describe a newly built crate.
    ASSERT_EQ(again, first) << "the idle instance is reused";
    EXPECT_TRUE(counter->enabled());
    // If the reset came after OnEnable, the component would have seen the 99 left by its last use.
    EXPECT_EQ(counter->valueAtEnable, 3) << "reset before OnEnable";
    Transform* lid = again->Find("Lid");
    EXPECT_TRUE(lid->gameObject()->activeSelf());
    EXPECT_EQ(lid->GetComponent<Counter>()->value, 1);
    EXPECT_EQ(lid->localPosition(), (Vector3{0, 0, 0}));
    // The root's scale returns to the template's 2, not to 1 and not to the 5 set above.
    EXPECT_EQ(again->localScale(), (Vector3{2, 2, 2}));
}

// A spawned instance lives under the parent the caller chose. Despawning moves it below the pool
// without shifting it in the world, and DeSpawnAll later collects those still out.
TEST_F(PoolingTest, DespawnedInstancesWaitInactiveUnderThePool) {
    GameObject* holder = GameObject::Create("Holder");
    Transform* a =
        manager->SpawnObject(Crate(), {0, 0, 0}, Quaternion::identity(), holder->transform());
    Transform* b =
        manager->SpawnObject(Crate(), {3, 4, 0}, Quaternion::identity(), holder->transform());
    ASSERT_NE(a, b);
    EXPECT_EQ(b->parent(), holder->transform());
    EXPECT_EQ(pool->spawnedCount(), 2);

    manager->DespawnObject(b);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(b->parent(), pool->transform());
    EXPECT_EQ(b->position(), (Vector3{3, 4, 0})) << "the world position stays";
    EXPECT_FALSE(pool->IsSpawned(b));
    // Asked for by template: the count covers idle crates and not the one still out.
    EXPECT_EQ(pool->idleCount(Crate()), 1);

    manager->DeSpawnAll();
    EXPECT_EQ(pool->spawnedCount(), 0);
    // Instance b was already idle when DeSpawnAll ran. A total of 2 shows it was not put back a
    // second time.
    EXPECT_EQ(pool->idleCount(Crate()), 2);
    EXPECT_EQ(holder->transform()->childCount(), 0);
}

TEST_F(PoolingTest, AnInstanceDestroyedWhileOutIsForgotten) {
    Transform* a = manager->SpawnObject(Crate());
    // Goes around the pool, which gets no despawn call and must notice by itself that the instance
    // is gone.
    DestroyImmediate(a->gameObject());
    EXPECT_EQ(pool->spawnedCount(), 0);
    Transform* b = manager->SpawnObject(Crate());
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->gameObject()->activeInHierarchy());
    manager->DespawnObject(b);
    // 1 and not 2: the destroyed crate left no entry behind among the idle ones.
    EXPECT_EQ(pool->idleCount(Crate()), 1);
}

// The pool does not adopt foreign objects. They are switched off but keep their parent, position
// and scene, and are not moved below the pool.
TEST_F(PoolingTest, DespawningAnObjectThePoolNeverSpawnedDeactivatesItInPlace) {
    GameObject* parent = GameObject::Create("Level");
    GameObject* stranger = GameObject::Create("Stranger", parent->transform());
    stranger->transform()->setPosition({2, 3, 0});
    manager->DespawnObject(stranger->transform());
    EXPECT_FALSE(stranger->activeSelf());
    EXPECT_EQ(stranger->transform()->parent(), parent->transform());
    EXPECT_EQ(stranger->transform()->position(), (Vector3{2, 3, 0}));

    // The same for what the other pool spawned.
    Transform* kept = manager->SpawnDontDestroy(Crate());
    // Lives in the persistent scene. DespawnObject goes to the pool that did not spawn it, so the
    // instance is treated like the stranger above.
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->gameObject()->scene(), &world.persistentScene());
    manager->DespawnObject(kept);
    EXPECT_FALSE(kept->gameObject()->activeSelf());
    EXPECT_EQ(kept->gameObject()->scene(), &world.persistentScene());
}

// ---- errors ----

TEST_F(PoolingTest, SpawningWithoutATemplateWritesTheErrorAndGivesNone) {
    // Has to exist before the calls, since it counts what is logged while it is alive.
    LogCapture log;
    EXPECT_EQ(manager->SpawnObject(Prefab()), nullptr);
    EXPECT_EQ(manager->SpawnDontDestroy(nullptr), nullptr);
    // One message for each of the two spawn calls, so both entry points report the missing
    // template.
    EXPECT_EQ(log.Count(LogLevel::Error, "[error]Cant spawn, Missing prefab"), 2);
}

// The lookup by type fails first and logs the type's name. The empty result then goes on to the
// ordinary spawn, which logs its own error, hence two messages for one call.
TEST_F(PoolingTest, APoolTypeTheAssetDoesNotListWritesBothErrorsAndGivesNone) {
    LogCapture log;
    EXPECT_EQ(manager->SpawnObject(PoolType::Block), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "Missing Prefab of Block!!!"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "[error]Cant spawn, Missing prefab"), 1);
    EXPECT_EQ(manager->SpawnPoolElement(PoolType::GoldCollect, {}, Quaternion::identity(), nullptr),
              nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "Missing Prefab of GoldCollect!!!"), 1);
}

TEST_F(PoolingTest, ABadPoolAssetNamesTheFileAndPlace) {
    // Written as try and catch because the test reads the file and the place from the exception,
    // not just its type.
    try {
        PoolAsset::Parse(nlohmann::json::parse(R"({"poolDataList": [{"poolType": "Rocket"}]})"),
                         "pools/Bad.json");
        FAIL() << "an unknown pool type must stop the load";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "pools/Bad.json");
        // A JSON pointer to the bad value: index 0 is the first entry of the list.
        EXPECT_EQ(e.where(), "/poolDataList/0/poolType");
    }
}

// ---- the pool asset and PoolElement ----

TEST_F(PoolingTest, PoolTypesSpawnTheAssetsTemplateAndTheElementKnowsItsPool) {
    PoolElement* element = manager->SpawnPoolElement(PoolType::FireWork);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->name(), "FireworkEffect");
    // The element is told which pool it came from. DespawnSelf depends on that link, as the test
    // of an element without a pool shows.
    EXPECT_EQ(element->pool.get(), pool);

    // ColoredParticleSystem gives every burst one colour; the next spawn starts from the
    // template's colours again.
    auto* colored = dynamic_cast<ColoredParticleSystem*>(element);
    // The caller gets the base type PoolElement; the cast confirms that the firework template
    // carries the derived component.
    ASSERT_NE(colored, nullptr);
    ASSERT_EQ(colored->splash_PSList.size(), 5u);
    colored->SetColor(Color{1, 0, 0, 1});
    for (const auto& ps : colored->splash_PSList) {
        EXPECT_EQ(ps->main.startColor, MinMaxGradient(Color{1, 0, 0, 1}));
    }
    element->DespawnSelf();
    auto* reused =
        dynamic_cast<ColoredParticleSystem*>(manager->SpawnPoolElement(PoolType::FireWork));
    // Needed for the next check to mean anything, since a fresh instance would have the template's
    // colours anyway.
    ASSERT_EQ(reused, colored);
    // SetColor left a single colour in each system. Two colours again means the particle settings
    // were reset as well.
    EXPECT_EQ(reused->splash_PSList[0]->main.startColor.mode, MinMaxGradient::Mode::TwoColors);
}

TEST_F(PoolingTest, DespawnSelfAtOnceOrAfterUnscaledTimeEvenWhilePaused) {
    auto* element = manager->SpawnObject(Crate())->GetComponent<PoolElement>();
    // The despawn has happened by the time the call returns; no step is needed.
    element->DespawnSelf(0.0f);
    EXPECT_FALSE(pool->IsSpawned(element->transform())) << "0 despawns at once";

    element = manager->SpawnObject(Crate())->GetComponent<PoolElement>();
    // With the time scale at 0 scaled time stands still, so a delay counted in it would never run
    // out.
    Time::setTimeScale(0.0f);
    element->DespawnSelf(0.5f);
    // 0.45 s is short of the 0.5 s delay, and the 0.1 s step below carries it past.
    world.Step(0.45);
    EXPECT_TRUE(pool->IsSpawned(element->transform()));
    world.Step(0.1);
    EXPECT_FALSE(pool->IsSpawned(element->transform()));
    EXPECT_FALSE(element->gameObject()->activeSelf());
    EXPECT_EQ(element->transform()->parent(), pool->transform());
}

// An element made by hand has no pool to return to, so DespawnSelf destroys its object instead of
// keeping it.
TEST_F(PoolingTest, DespawnSelfWithoutAPoolDestroysTheObject) {
    auto* element = GameObject::Create("Loose")->AddComponent<PoolElement>();
    // A Ref reads as empty once its object is destroyed, whereas a raw pointer could not be tested
    // afterwards.
    Ref<GameObject> object = element->gameObject();
    element->DespawnSelf();
    world.StepFrames(1);
    EXPECT_FALSE(object);
}

// The delayed despawn is due at 0.5 s, but the instance goes back at 0.2 s and is handed out again
// at once. At 0.6 s the old due time has passed and the new user must still have it.
TEST_F(PoolingTest, AnEarlierDespawnCancelsAPendingOne) {
    auto* element = manager->SpawnObject(Crate())->GetComponent<PoolElement>();
    element->DespawnSelf(0.5f);
    world.Step(0.2);
    manager->DespawnObject(element->transform());
    ASSERT_EQ(manager->SpawnObject(Crate()), element->transform()) << "the same instance again";
    world.Step(0.4);
    EXPECT_TRUE(pool->IsSpawned(element->transform())) << "the old call does not cut it short";
}

TEST_F(PoolingTest, AutoDespawnReturnsEverySpawnAfterItsLifetime) {
    const Prefab spark = WithComponent(
        R"({"name": "Spark", "components": [{"type": "AutoDespawn", "timeLife": 0.3}]})", "spark");
    // The second round runs on the reused instance, so it shows that the lifetime starts afresh
    // with each spawn: still out at 0.25 s, gone by 0.35 s.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Transform* t = manager->SpawnObject(spark);
        world.Step(0.25);
        EXPECT_TRUE(pool->IsSpawned(t));
        world.Step(0.1);
        EXPECT_FALSE(pool->IsSpawned(t));
    }
    EXPECT_EQ(pool->idleCount(spark), 1) << "one instance served both rounds";

    // No lifetime: straight back, and still kept for reuse.
    const Prefab flash = WithComponent(
        R"({"name": "Flash", "components": [{"type": "AutoDespawn", "timeLife": 0}]})", "flash");
    // The instance is already back when the call returns, yet the pointer is not null, so a caller
    // can tell this from a failed spawn.
    Transform* t = manager->SpawnObject(flash);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(pool->IsSpawned(t));
    // The idle count is read a frame later, while IsSpawned is already false right after the
    // spawn.
    world.StepFrames(1);
    EXPECT_EQ(pool->idleCount(flash), 1);
}

// ---- effects ----

class EffectTest : public PoolingTest {
  protected:
    void SetUp() override {
        // The base setup comes first: it registers the types and creates the pool manager that the
        // effects spawn through.
        PoolingTest::SetUp();
        effects =
            Instantiate(*Template::Load("effects/EffectManager"))->GetComponent<EffectManager>();
    }
    // Records vibration requests for the tests to read. As a member it is in place before SetUp
    // runs, so before any effect can vibrate.
    ScopedTestOs os;
    EffectManager* effects = nullptr;
};

TEST_F(EffectTest, TwoVibrateEffectsUseTwoInstancesAndReturnAfterTheirTime) {
    Transform* a = effects->SpawnVibrateEffect({1, 2});
    // Spawned while the first is still out, so it has to be a second instance.
    Transform* b = effects->SpawnVibrateEffect({-1, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->parent(), effects->transform());
    EXPECT_EQ(a->position(), (Vector3{1, 2, 0}));
    EXPECT_TRUE(a->gameObject()->activeInHierarchy());
    // Gives the ring's particle system time to emit; right after the spawn there may be nothing to
    // count.
    world.StepFrames(2);
    EXPECT_GT(a->Find("Ring")->GetComponent<ParticleSystem>()->particleCount(), 0);

    // Together with the step below this brackets the lifetime: both are still out after two frames
    // and 1.1 s, and back 0.15 s later.
    world.Step(1.1);
    EXPECT_TRUE(pool->IsSpawned(a));
    EXPECT_TRUE(pool->IsSpawned(b));
    world.Step(0.15);
    for (Transform* t : {a, b}) {
        EXPECT_FALSE(pool->IsSpawned(t));
        EXPECT_FALSE(t->gameObject()->activeSelf());
        EXPECT_EQ(t->parent(), pool->transform());
    }
    EXPECT_EQ(effects->transform()->childCount(), 0);
}

TEST_F(EffectTest, TheVibrateEffectVibratesOnlyWhileVibrationIsOn) {
    effects->SpawnVibrateEffect({0, 0});
    ASSERT_EQ(os.vibration().requests().size(), 1u);
    EXPECT_EQ(os.vibration().requests()[0].milliseconds, 20);
    EXPECT_EQ(os.vibration().requests()[0].amplitude, -1);
    EXPECT_FALSE(os.vibration().requests()[0].cancel);

    // Puts a full set of defaults in place and then turns off just the vibration. The request
    // above was made before this, without the test touching the settings.
    SettingData::Data = SettingDictionary::Defaults();
    SettingData::Data->Set(SETTING::VIBRATE, false);
    EXPECT_NE(effects->SpawnVibrateEffect({0, 0}), nullptr) << "the effect still shows";
    // Still the one request from the first effect.
    EXPECT_EQ(os.vibration().requests().size(), 1u);
}

// Looks at two moments: at 2.5 s the burst must still have live particles, and by 5.3 s the whole
// effect must be back in the pool.
TEST_F(EffectTest, FireworksBurstAtTheirPlaceAndLeaveAfterTheirTime) {
    Transform* fw = effects->SpawnFireworkEffect();
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(fw->position(), (Vector3{-3.2f, -5.2f, 0}));
    EXPECT_EQ(fw->parent(), effects->transform());
    world.Step(2.5);
    // Summed over the systems, because a single one may have no live particles at that moment.
    int live = 0;
    for (ParticleSystem* ps : fw->gameObject()->GetComponentsInChildren<ParticleSystem>()) {
        live += ps->particleCount();
    }
    EXPECT_GT(live, 0);
    world.Step(2.8);
    EXPECT_FALSE(pool->IsSpawned(fw));
}

// The first play would end at 1.0 s, but the instance is returned and played again at 0.5 s. It
// must survive the check at 1.1 s and be gone at 1.6 s, after the second play's end at 1.5 s.
TEST_F(EffectTest, AReusedEffectIsNotCutShortByItsEarlierPlay) {
    const Prefab glow =
        WithComponent(R"({"name": "Glow", "components": [{"type": "Effect"}]})", "glow");
    Transform* t = manager->SpawnObject(glow);
    t->GetComponent<Effect>()->Play(1.0f);
    world.Step(0.5);
    manager->DespawnObject(t);
    ASSERT_EQ(manager->SpawnObject(glow), t);
    t->GetComponent<Effect>()->Play(1.0f);
    world.Step(0.6);  // the first Play would have ended it by now
    EXPECT_TRUE(pool->IsSpawned(t));
    world.Step(0.5);
    EXPECT_FALSE(pool->IsSpawned(t));
}

// ---- scene-object helpers ----

TEST_F(PoolingTest, DespawnAllChildSendsPooledChildrenBackAndDestroysTheRest) {
    GameObject* parent = GameObject::Create("Board");
    Transform* a = manager->SpawnObject(Crate(), {}, Quaternion::identity(), parent->transform());
    Transform* b = manager->SpawnObject(Crate(), {}, Quaternion::identity(), parent->transform());
    // Not from the pool, so it is the one child that should be destroyed. The Ref lets the test
    // see that happen.
    Ref<GameObject> plain = GameObject::Create("Plain", parent->transform());
    GameobjectExtension::DespawnAllChild(parent);
    world.StepFrames(1);
    EXPECT_FALSE(plain);
    EXPECT_EQ(a->parent(), pool->transform());
    EXPECT_EQ(b->parent(), pool->transform());
    // Both routes empty the parent: pooled children move below the pool, the plain one is gone.
    EXPECT_EQ(parent->transform()->childCount(), 0);

    Ref<GameObject> c = GameObject::Create("C", parent->transform());
    GameobjectExtension::DestroyAllChild(parent);
    world.StepFrames(1);
    EXPECT_FALSE(c);
}

// The new parent is moved and turned so that local and world pose differ: local (1, 2) now lies at
// about (4.29, 7.12) in the world. Keeping the world pose instead would change the local position
// checked here.
TEST_F(PoolingTest, SetParentKeepsTheLocalPose) {
    GameObject* other = GameObject::Create("Other");
    other->transform()->setPosition({5, 5, 0});
    other->transform()->setRotation(Quaternion::EulerZ(45));
    auto* counter = GameObject::Create("Thing")->AddComponent<Counter>();
    counter->transform()->setLocalPosition({1, 2, 0});
    counter->transform()->setLocalScale({2, 2, 2});
    // Returns the component it was given, so a call can be chained or assigned.
    EXPECT_EQ(GameobjectExtension::SetParent(counter, other->transform()), counter);
    EXPECT_EQ(counter->transform()->parent(), other->transform());
    EXPECT_EQ(counter->transform()->localPosition(), (Vector3{1, 2, 0}));
    EXPECT_EQ(counter->transform()->localScale(), (Vector3{2, 2, 2}));
}

// ---- PoolPolling ----

class Ball : public Component {
  public:
    bool rolling = true;
};

class Balls : public PoolPolling<Ball> {
  public:
    using PoolPolling::PoolPolling;

  protected:
    // Tells the pool whether an instance is still in use. Once this is false, a later Get() may
    // take the ball back and hand it out again.
    bool IsActive(Ball* ball) override { return ball->rolling; }
};

TEST_F(PoolingTest, PoolPollingRecyclesFinishedInstancesOnceAFrame) {
    GameObject* original = GameObject::Create("Ball");
    original->AddComponent<Ball>();
    // The original serves as the template and is inactive, so Get() has to activate what it hands
    // out.
    original->SetActive(false);
    Balls balls{Prefab(original)};

    // Starts a new frame, so that the first Get() below is also the first call of its frame.
    world.StepFrames(1);
    Ball* a = balls.Get();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    a->rolling = false;
    Ball* b = balls.Get();
    // Ball a has stopped, but the check for finished balls already ran in the first Get(), so a
    // new instance is made.
    EXPECT_NE(b, a) << "the second call in a frame does not recycle";
    b->rolling = false;

    world.StepFrames(1);
    Ball* c = balls.Get();
    EXPECT_EQ(c, a) << "the first call of the next frame takes both back, oldest first";
    EXPECT_FALSE(b->gameObject()->activeSelf()) << "taken back: deactivated, waiting";
    // Both balls were taken back and a went out again, which leaves b as the one idle instance.
    EXPECT_EQ(balls.idleCount(), 1);
    EXPECT_EQ(balls.inUseCount(), 1);
}

}  // namespace
}  // namespace tug
