// Events (persistent calls and listeners) and timed calls by method name.
#include <gtest/gtest.h>

#include "engine/testing/world_test.h"
#include "tests/core/test_components.h"

namespace tug::testing_core {
namespace {

// Calls methods in two ways: through an Event, which holds persistent calls and code listeners,
// and through a component's Invoke, which runs a method by name after a delay. The event tests
// change an event's lists or targets around Invoke and count the effect in Linker's calls field,
// which Ping raises. The timer tests share the fixture's linker and step the world in frames of
// 1/60 s, because delays are counted in game time and nothing falls due until a frame runs.
TEST_F(WorldTest, EventRunsPersistentCallsThenListenersEachOnce) {
    GameObject* target = GameObject::Create("Target");
    auto* linker = target->AddComponent<Linker>();
    GameObject* door = GameObject::Create("Door");
    Event e;
    std::vector<std::string> order;
    // Added before the persistent calls, yet it must read calls as 1: persistent calls come first
    // whatever the order of adding.
    e.AddListener([&] { order.push_back("listener:" + std::to_string(linker->calls)); });
    e.AddPersistentCall(target, "Linker", "Ping");
    // Here the target is the object itself, named by its own type, and the trailing false is the
    // argument handed to SetActive.
    e.AddPersistentCall(door, "GameObject", "SetActive", false);
    e.Invoke();
    EXPECT_EQ(linker->calls, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"listener:1"}));
    EXPECT_FALSE(door->activeSelf());
}

TEST_F(WorldTest, EventSkipsDeadTargetsAndKeepsPersistentCallsOnRemoveAll) {
    GameObject* target = GameObject::Create("Target");
    auto* linker = target->AddComponent<Linker>();
    GameObject* doomed = GameObject::Create("Doomed");
    doomed->AddComponent<Linker>();
    Event e;
    // The doomed call is added first, so an event that gave up at a dead target would miss the
    // live one after it.
    e.AddPersistentCall(doomed, "Linker", "Ping");
    e.AddPersistentCall(target, "Linker", "Ping");
    int heard = 0;
    const int id = e.AddListener([&] { ++heard; });
    DestroyImmediate(doomed);
    e.Invoke();
    EXPECT_EQ(linker->calls, 1);
    EXPECT_EQ(heard, 1);
    e.RemoveListener(id);
    // Adding 10 sets this listener apart: had it survived RemoveAllListeners, heard would end at
    // 11 instead of 1.
    e.AddListener([&] { heard += 10; });
    e.RemoveAllListeners();
    e.Invoke();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(linker->calls, 2) << "persistent calls survive RemoveAllListeners";
}

TEST_F(WorldTest, ListenersMayChangeTheEventWhileItRuns) {
    Event e;
    std::vector<int> ran;
    // Captured by reference because the id exists only once the second listener is added; it must
    // be set before Invoke.
    int second = 0;
    e.AddListener([&] {
        ran.push_back(1);
        e.RemoveListener(second);                  // still runs this time
        e.AddListener([&] { ran.push_back(3); });  // runs from the next Invoke
    });
    second = e.AddListener([&] { ran.push_back(2); });
    e.Invoke();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    ran.clear();
    // The first listener adds another 3 here as well, but that one has to wait, so a single 3 is
    // recorded.
    e.Invoke();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(WorldTest, EventClonedWithItsPersistentCallsOnly) {
    GameObject* go = GameObject::Create("A");
    auto* linker = go->AddComponent<Linker>();
    // The call points at the object being cloned, so the copy's call has to be redirected to the
    // copy.
    linker->OnDone.AddPersistentCall(go, "Linker", "Ping");
    int heard = 0;
    linker->OnDone.AddListener([&] { ++heard; });
    auto* copy = Instantiate(go)->GetComponent<Linker>();
    copy->OnDone.Invoke();
    EXPECT_EQ(copy->calls, 1) << "the call targets the clone";
    EXPECT_EQ(linker->calls, 0);
    EXPECT_EQ(heard, 0) << "code listeners are not copied";
}

class InvokeTest : public WorldTest {
  protected:
    Linker* linker = GameObject::Create("Timer")->AddComponent<Linker>();
};

TEST_F(InvokeTest, InvokeCallsOnceAfterTheDelayInGameTime) {
    linker->Invoke("Ping", 0.5f);
    EXPECT_TRUE(linker->IsInvoking("Ping"));
    // 29 frames come to about 0.483 s, just short of 0.5 s; the 30th reaches it.
    world.StepFrames(29);
    EXPECT_EQ(linker->calls, 0);
    world.StepFrames(1);
    EXPECT_EQ(linker->calls, 1);
    EXPECT_FALSE(linker->IsInvoking());
    world.Step(1.0);
    EXPECT_EQ(linker->calls, 1);
}

TEST_F(InvokeTest, InvokeRepeatingUntilCancelled) {
    linker->InvokeRepeating("Ping", 0.0f, 0.25f);
    world.Step(1.0);
    EXPECT_EQ(linker->calls, 5);  // at 0 (first frame), 0.25, 0.5, 0.75, 1.0
    linker->CancelInvoke("Ping");
    world.Step(1.0);
    EXPECT_EQ(linker->calls, 5);
}

TEST_F(InvokeTest, StopsWithTimeScaleZeroAndGoesOnWhileInactive) {
    linker->Invoke("Ping", 0.1f);
    Time::setTimeScale(0.0f);
    world.Step(1.0);
    EXPECT_EQ(linker->calls, 0);
    Time::setTimeScale(1.0f);
    // Pending calls outlive deactivation, unlike routines, which stop with it.
    linker->gameObject()->SetActive(false);
    world.Step(0.1);
    EXPECT_EQ(linker->calls, 1);
}

TEST_F(InvokeTest, EndsWhenTheComponentIsDestroyed) {
    linker->InvokeRepeating("Ping", 0.1f, 0.1f);
    Destroy(linker->gameObject());
    world.Step(1.0);
    EXPECT_EQ(world.invokes().count(), 0);
}

TEST_F(InvokeTest, UnknownMethodLogsOneWarningNamingTypeAndMethod) {
    LogCapture log;
    linker->Invoke("Explode", 0.0f);
    // The frame passes the zero delay, so a second warning at the due time would be counted too.
    world.Frame();
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Linker has no method 'Explode'"), 1);
    EXPECT_FALSE(linker->IsInvoking());
}

TEST_F(InvokeTest, MethodsOfABaseTypeAreVisible) {
    struct Base : Component {
        int hits = 0;
        void Hit() { ++hits; }
        static void Reflect(TypeBuilder<Base>& t) { t.method("Hit", &Base::Hit); }
    };
    struct Derived : Base {};
    TypeRegistry::Register<Base, Component>("InvokeTestBase");
    // Hit is listed by Base alone; naming Base as the parent here lets the lookup reach it from
    // Derived.
    TypeRegistry::Register<Derived, Base>("InvokeTestDerived");
    auto* d = GameObject::Create("D")->AddComponent<Derived>();
    d->Invoke("Hit", 0.0f);
    world.Frame();
    EXPECT_EQ(d->hits, 1);
    EXPECT_TRUE(d->type()->IsA("InvokeTestBase"));
}

}  // namespace
}  // namespace tug::testing_core
