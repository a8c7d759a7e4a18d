// Destruction: when Refs read none, what survives, and re-entrant cases.
#include <gtest/gtest.h>

#include "engine/core/assert.h"
#include "engine/testing/world_test.h"
#include "tests/core/test_components.h"

namespace tug::testing_core {
namespace {

TEST_F(WorldTest, DestroyedObjectReadsNoneAfterTheEndOfTheFrame) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    auto* recorder = child->AddComponent<Recorder>();
    // The Refs are what the test watches: they turn false when their object dies, while the raw
    // pointers beside them would dangle.
    Ref<GameObject> p = parent, c = child;
    Ref<Recorder> r = recorder;
    Ref<Transform> t = child->transform();

    Destroy(parent);
    EXPECT_TRUE(p && c && r) << "still alive until the end of the frame";
    // Destroy only marks the object here. Its child and their components go with it when the frame
    // ends.
    EXPECT_TRUE(parent->destroyPending());
    world.Frame();
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
    EXPECT_FALSE(r);
    EXPECT_FALSE(t);
    EXPECT_TRUE(p.expired());
    EXPECT_EQ(world.activeScene()->rootCount(), 0);
}

TEST_F(WorldTest, DestroyImmediateReadsNoneAtOnce) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> ref = go;
    DestroyImmediate(go);
    // No frame runs in between, unlike with Destroy.
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.activeScene()->rootCount(), 0);
}

TEST_F(WorldTest, DelayedDestroyWaitsForGameTime) {
    Ref<GameObject> ref = GameObject::Create("A");
    Destroy(ref.get(), 0.5f);
    // 0.5 s is 30 frames of 1/60 s, so the object must outlive frame 29 and be gone after the next
    // one.
    world.StepFrames(29);
    EXPECT_TRUE(ref);
    // The mark is set only when the delay has run out, not when Destroy is called.
    EXPECT_FALSE(ref->destroyPending());
    world.StepFrames(1);
    EXPECT_FALSE(ref);
}

TEST_F(WorldTest, DestroyingAComponentKeepsItsObject) {
    GameObject* go = GameObject::Create("A");
    Ref<Recorder> r = go->AddComponent<Recorder>();
    Destroy(r.get());
    world.Frame();
    EXPECT_FALSE(r);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(go));
    // The one component left is the transform, which each object keeps for its whole life.
    EXPECT_EQ(go->components().size(), 1u);
}

TEST_F(WorldTest, TransformCannotBeDestroyedAlone) {
    LogCapture log;
    GameObject* go = GameObject::Create("A");
    // The request is refused with a warning and the transform stays, since an object cannot exist
    // without one.
    Destroy(go->transform());
    world.Frame();
    EXPECT_TRUE(Ref<Transform>(go->transform()));
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "destroy its GameObject instead"), 1);
}

TEST_F(WorldTest, DestroyImmediateDuringUpdateSkipsTheVictim) {
    // The killer updates before the victim (it started first); the victim is destroyed at once
    // and must not be updated after its death in the same walk.
    auto* killer = GameObject::Create("K")->AddComponent<Hook>();
    GameObject* victim = GameObject::Create("V");
    victim->AddComponent<Recorder>();
    // Lets both components start before the hook is set, so that only the next frame holds the
    // kill.
    world.Frame();
    killer->onUpdate = [victim](Hook& self) {
        DestroyImmediate(victim);
        self.onUpdate = nullptr;
    };
    // Drops the entries from creation and the first frame.
    Journal().clear();
    world.Frame();
    // The whole journal is compared, so an update of the victim after its death would show up as
    // an extra entry.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"V.OnDisable", "V.OnDestroy"}));
}

TEST_F(WorldTest, DestroyInsideOnDestroyOfTheSameTreeIsIgnored) {
    struct SelfKiller : Component {
        void OnDestroy() override {
            // Both calls hit an object whose destruction is already under way. Without a check for
            // that, the immediate one would start the same teardown again and recurse.
            Destroy(gameObject());
            DestroyImmediate(gameObject());
        }
    };
    GameObject* go = GameObject::Create("A");
    go->AddComponent<SelfKiller>();
    Ref<GameObject> ref = go;
    DestroyImmediate(go);
    EXPECT_FALSE(ref);
    world.Frame();  // the queued Destroy of a dead object is dropped
}

TEST_F(WorldTest, SystemsHearOfDestroyedObjects) {
    struct Watcher : WorldSystem {
        int objects = 0;
        void OnObjectDestroyed(Object&) override { ++objects; }
    };
    // Added before the object is made and destroyed, so it is there to hear of each part.
    auto& watcher = world.AddSystem<Watcher>();
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    DestroyImmediate(go);
    EXPECT_EQ(watcher.objects, 3);  // the transform, the recorder and the object
    EXPECT_EQ(world.GetSystem<Watcher>(), &watcher);
}

TEST_F(WorldTest, DontDestroyOnLoadSurvivesASingleLoad) {
    world.RegisterScene("Next", [](Scene&) { GameObject::Create("Fresh"); });
    Ref<GameObject> kept = GameObject::Create("Kept");
    Ref<GameObject> child = GameObject::Create("Child", kept->transform());
    Ref<GameObject> lost = GameObject::Create("Lost");
    // Called on a child, yet the whole tree moves to the persistent scene, because a child cannot
    // stay in a different scene from its parent.
    DontDestroyOnLoad(child.get());  // moves its root
    EXPECT_EQ(kept->scene(), &world.persistentScene());
    SceneManager::LoadScene("Next");
    // The load takes effect within the call, as no frame is stepped before these checks.
    EXPECT_TRUE(kept);
    EXPECT_TRUE(child);
    EXPECT_FALSE(lost);
    EXPECT_NE(GameObject::Find("Fresh"), nullptr);
    EXPECT_EQ(GameObject::Find("Kept"), kept.get());
}

TEST(Assertions, HandlerCanBeReplaced) {
    std::string seen;
    auto previous =
        SetAssertHandler([&](const char*, int, const std::string& message) { seen = message; });
    // The condition is false on purpose. The replaced handler only stores the message and returns,
    // so the test carries on.
    TUG_ASSERT(1 + 1 == 3, "arithmetic is broken");
    // Put back before the test ends, because the handler is shared by the whole program and the
    // lambda refers to the local variable seen.
    SetAssertHandler(previous);
    EXPECT_EQ(seen, "arithmetic is broken");
}

}  // namespace
}  // namespace tug::testing_core
