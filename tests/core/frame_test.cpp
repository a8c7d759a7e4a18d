// The frame: time, fixed steps, the order of phases and systems, and an idle frame's cost.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/testing/world_test.h"
#include "tests/core/test_components.h"

// Counts heap allocations while `gCounting` is set (the idle-frame check below).
namespace {
// Steps whole frames to check the order of phases, the clocks, the number of fixed steps, which
// hooks get called and that an idle frame allocates nothing. The phase test has a component, a
// system, a routine and a timed call write into one shared list, which is compared after a single
// frame. The allocation test relies on the replaced operator new below, which counts while
// gCounting is set, so setup must be finished before the flag goes up.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the global operator new for the whole program this is linked into, not just for these
// tests. malloc(0) may return null, which would look like a failure, so a size of 0 asks for one
// byte.
void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Must use free, since the memory came from malloc above.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace tug::testing_core {
namespace {

std::vector<std::string> gOrder;

// Each hook writes its name to gOrder. Tick has to be reflected because Invoke finds it by name.
struct Phases : Component {
    void Start() override { gOrder.push_back("Start"); }
    void Update() override { gOrder.push_back("Update"); }
    void FixedUpdate() override { gOrder.push_back("FixedUpdate"); }
    void LateUpdate() override { gOrder.push_back("LateUpdate"); }
    void OnDestroy() override { gOrder.push_back("Destroyed"); }
    void Tick() { gOrder.push_back("Invoke"); }
    static void Reflect(TypeBuilder<Phases>& t) { t.method("Tick", &Phases::Tick); }
};

struct PhaseSystem : WorldSystem {
    void PreUpdate(World&) override { gOrder.push_back("PreUpdate"); }
    void FixedStep(World&, float dt) override {
        gOrder.push_back("FixedStep");
        EXPECT_FLOAT_EQ(dt, 0.02f);
        EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f) << "deltaTime reads the step inside it";
    }
    void Animate(World&) override { gOrder.push_back("Animate"); }
    void Render(World&) override { gOrder.push_back("Render"); }
};

TEST_F(WorldTest, PhasesRunInFrameOrder) {
    TypeRegistry::Register<Phases, Component>("FrameTestPhases");
    world.AddSystem<PhaseSystem>();
    // This clock sets the length of a frame, not of the fixed step; 0.02 s makes the two equal.
    world.fixedClock().setStep(0.02);  // exactly one fixed step a frame
    auto* p = GameObject::Create("P")->AddComponent<Phases>();
    // The body runs up to its wait inside this call, so "Routine" is written when the next frame
    // resumes it.
    p->StartCoroutine([]() -> Routine {
        co_await NextFrame{};
        gOrder.push_back("Routine");
    }());
    p->Invoke("Tick", 0.0f);
    // Destruction waits until after LateUpdate, so the object still goes through the frame's other
    // phases first.
    Destroy(p->gameObject());
    gOrder.clear();
    world.Frame();
    EXPECT_EQ(gOrder, (std::vector<std::string>{"PreUpdate", "Start", "Update", "FixedUpdate",
                                                "FixedStep", "Routine", "Invoke", "Animate",
                                                "LateUpdate", "Destroyed", "Render"}));
}

TEST_F(WorldTest, FixedStepsFollowScaledTimeWithACap) {
    int steps = 0;
    struct Counter : Component {
        // A pointer, because a local struct cannot use the test's own variables.
        int* steps = nullptr;
        void FixedUpdate() override { ++*steps; }
    };
    GameObject::Create("C")->AddComponent<Counter>()->steps = &steps;
    world.Step(1.0);
    EXPECT_EQ(steps, 50);
    Time::setTimeScale(0.5f);
    steps = 0;
    world.Step(1.0);
    // Half speed gives 0.5 s of game time, and 0.5 / 0.02 is 25 steps.
    EXPECT_EQ(steps, 25);
    Time::setTimeScale(1.0f);
    steps = 0;
    // The delta is cut to 1/3 s, which would still hold 16 steps of 0.02 s, so the limit of 8
    // decides.
    world.fixedClock().setStep(1.0);  // a long frame: capped delta, then at most 8 steps
    world.Frame();
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
    EXPECT_EQ(steps, 8);
}

TEST_F(WorldTest, TimeAdvancesPerFrame) {
    world.Step(0.5);
    EXPECT_EQ(Time::frameCount(), 30);
    EXPECT_NEAR(Time::time(), 0.5f, 1e-5f);
    Time::setTimeScale(0.0f);
    world.Step(0.5);
    EXPECT_NEAR(Time::time(), 0.5f, 1e-5f);
    EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-5f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-5f);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    // The next frame sees a jump of just over 10 s: real time takes it in full, while the unscaled
    // delta is capped.
    world.fixedClock().Skip(10.0);
    world.Frame();
    EXPECT_NEAR(Time::realtimeSinceStartup(), 10.0f + 1.0f + 1.0f / 60.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 3.0f) << "capped";
    Application::setTargetFrameRate(60);
    EXPECT_EQ(world.time().targetFrameRate, 60);
}

TEST_F(WorldTest, OnlyOverriddenHooksAreCalledEvenWhenPrivate) {
    RegisterCoreTestTypes();
    const TypeInfo* linker = TypeRegistry::Find("Linker");
    ASSERT_NE(linker, nullptr);
    EXPECT_EQ(linker->callbacks() & (kCallsUpdate | kCallsLateUpdate | kCallsFixedUpdate), 0);
    EXPECT_EQ(linker->FindMethod("Add")->arg, MethodInfo::Arg::Int);

    class Hidden : public Component {
      public:
        int updates = 0;

      private:
        // A private override cannot be named from outside the class, yet the world must still
        // detect and run it.
        void Update() override { ++updates; }
    };
    auto* hidden = GameObject::Create("H")->AddComponent<Hidden>();
    world.StepFrames(2);
    EXPECT_EQ(hidden->updates, 2);
}

TEST_F(WorldTest, AnIdleFrameAllocatesNothing) {
    struct Busy : Component {
        int n = 0;
        void Update() override { ++n; }
        void LateUpdate() override { ++n; }
        void FixedUpdate() override { ++n; }
    };
    for (int i = 0; i < 50; ++i) {
        GameObject* go = GameObject::Create("Busy");
        go->AddComponent<Busy>();
        // A running Recorder would add strings to the journal, which can allocate, so it is
        // disabled; it also gives the frame components to pass over.
        GameObject::Create("Child", go->transform())->AddComponent<Recorder>()->setEnabled(false);
    }
    auto* owner = GameObject::Create("Owner")->AddComponent<Hook>();
    for (int i = 0; i < 20; ++i) {
        // The loop has no end, so all 20 routines are still being resumed while allocations are
        // counted.
        owner->StartCoroutine([]() -> Routine {
            for (;;) co_await NextFrame{};
        }());
    }
    owner->InvokeRepeating("Missing", 100.0f, 1.0f);  // warns, schedules nothing
    world.StepFrames(3);                              // starts done, lists built
    gAllocations = 0;
    gCounting = true;
    world.StepFrames(10);
    // Cleared before the check, so that the test framework's own allocations stay out of the
    // count.
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

}  // namespace
}  // namespace tug::testing_core
