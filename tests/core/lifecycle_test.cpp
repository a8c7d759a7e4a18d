// The lifecycle order, as a table: each case drives a world and lists the hooks it expects,
// with "|" marking the end of each frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/testing/test_world.h"
#include "tests/core/test_components.h"

namespace tug::testing_core {
namespace {

// Runs scripted steps against a fresh world and compares the hooks that fired with a written list.
// Each entry of kCases pairs a name with a function that acts through Driver and with the journal
// it should leave. Recorder writes its object's name and the hook, and Driver::Frame adds the "|",
// so hooks fired inside a call can be told from those fired by a frame. The journal is shared
// between tests and must be cleared before a test creates its objects.
struct Driver {
    TestWorld& world;
    void Frame() {
        world.Frame();
        Journal().push_back("|");
    }
    GameObject* Make(const std::string& name, Transform* parent = nullptr, bool active = true) {
        GameObject* go = GameObject::Create(name, parent);
        // Has to come before AddComponent: on an active object the recorder would awake as soon as
        // it is added.
        if (!active) go->SetActive(false);
        go->AddComponent<Recorder>();
        return go;
    }
    /// Runs `fn` inside the next frame's Update.
    void During(std::function<void()> fn) {
        auto* host = GameObject::Create("host")->AddComponent<Hook>();
        Frame();  // host starts
        // Clears itself so that fn runs in one frame only. fn is captured by value because During
        // returns before it runs; the caller must step a frame to set it off. The frame above
        // accounts for the leading "|" in the cases that use During.
        host->onUpdate = [fn](Hook& self) {
            fn();
            self.onUpdate = nullptr;
        };
    }
};

struct LifecycleCase {
    std::string name;
    std::function<void(Driver&)> run;
    std::vector<std::string> expected;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const LifecycleCase& c, std::ostream* os) {
    *os << c.name;
}

class LifecycleOrder : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleOrder, RunsHooksInWrittenOrder) {
    TestWorld world;
    // Without this, hooks written by an earlier case would appear in this one's list.
    Journal().clear();
    Driver d{world};
    GetParam().run(d);
    EXPECT_EQ(Journal(), GetParam().expected);
}

// The names become test names, so they must be unique and made of letters, digits and underscores.
const std::vector<LifecycleCase> kCases = {
    {"ActiveObject",
     [](Driver& d) {
         GameObject* a = d.Make("A");
         d.Frame();
         d.Frame();
         // OnDisable fires inside the call, and the frame after it adds nothing but its mark.
         a->SetActive(false);
         d.Frame();
         // Enabling again brings OnEnable, but no second Awake or Start.
         a->SetActive(true);
         d.Frame();
         // Takes effect at the end of the next frame, so the object gets one more Update and
         // LateUpdate before OnDisable and OnDestroy.
         Destroy(a);
         d.Frame();
     },
     {"A.Awake",
      "A.OnEnable",
      "A.Start",
      "A.Update",
      "A.LateUpdate",
      "|",
      "A.Update",
      "A.LateUpdate",
      "|",
      "A.OnDisable",
      "|",
      "A.OnEnable",
      "A.Update",
      "A.LateUpdate",
      "|",
      "A.Update",
      "A.LateUpdate",
      "A.OnDisable",
      "A.OnDestroy",
      "|"}},
    {"CreatedInactive",
     [](Driver& d) {
         GameObject* a = d.Make("A", nullptr, false);
         d.Frame();
         a->SetActive(true);
         d.Frame();
     },
     {"|", "A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "|"}},
    {"InactiveNeverAwakeNeverDestroyHook",
     [](Driver& d) {
         GameObject* a = d.Make("A", nullptr, false);
         d.Frame();
         // An object that never awoke gets neither OnDisable nor OnDestroy.
         Destroy(a);
         d.Frame();
     },
     {"|", "|"}},
    {"UnderInactiveParent",
     [](Driver& d) {
         GameObject* p = GameObject::Create("P");
         p->SetActive(false);
         // C is active itself, but its parent is not, so Awake waits until P is activated.
         d.Make("C", p->transform());
         d.Frame();
         p->SetActive(true);
         d.Frame();
     },
     {"|", "C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.LateUpdate", "|"}},
    {"ParentsFirstOnActivationChildrenFirstOnExit",
     [](Driver& d) {
         GameObject* p = d.Make("P", nullptr, false);
         d.Make("C", p->transform());
         p->SetActive(true);
         // Deactivation goes from child to parent, the reverse of activation.
         p->SetActive(false);
         p->SetActive(true);
         // Here C finishes both OnDisable and OnDestroy before P gets either.
         DestroyImmediate(p);
     },
     {"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "C.OnDisable", "P.OnDisable", "P.OnEnable",
      "C.OnEnable", "C.OnDisable", "C.OnDestroy", "P.OnDisable", "P.OnDestroy"}},
    {"CreatedDuringUpdateStartsNextFrame",
     [](Driver& d) {
         // A awakes in the middle of Update, but its Start, Update and LateUpdate wait for the
         // next frame.
         d.During([&] { d.Make("A"); });
         d.Frame();
         d.Frame();
     },
     {"|", "A.Awake", "A.OnEnable", "|", "A.Start", "A.Update", "A.LateUpdate", "|"}},
    {"DestroyedInTheFrameItWasCreated",
     [](Driver& d) {
         // A is gone by the end of that frame, so it never starts and the last frame is empty.
         d.During([&] { Destroy(d.Make("A")); });
         d.Frame();
         d.Frame();
     },
     {"|", "A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy", "|", "|"}},
    {"DisabledComponentAwakesButDoesNotStart",
     [](Driver& d) {
         GameObject* a = GameObject::Create("A");
         // Inactive while being set up, so the recorder can be disabled before its Awake.
         a->SetActive(false);
         auto* r = a->AddComponent<Recorder>();
         r->setEnabled(false);
         // Awake depends on the object being active; OnEnable and Start also need the component
         // enabled.
         a->SetActive(true);
         d.Frame();
         r->setEnabled(true);
         d.Frame();
         r->setEnabled(false);
         d.Frame();
     },
     {"A.Awake", "|", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "|", "A.OnDisable",
      "|"}},
    {"DestroyImmediateRunsAtOnce",
     [](Driver& d) {
         GameObject* a = d.Make("A");
         DestroyImmediate(a);
         d.Frame();
     },
     {"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnDestroy", "|"}},
    {"DestroyComponentOnly",
     [](Driver& d) {
         GameObject* a = d.Make("A");
         d.Frame();
         // The object stays, but its recorder ends after this frame's LateUpdate, leaving the
         // third frame empty.
         Destroy(a->GetComponent<Recorder>());
         d.Frame();
         d.Frame();
     },
     {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "|", "A.Update",
      "A.LateUpdate", "A.OnDisable", "A.OnDestroy", "|", "|"}},
    {"ReparentUnderInactiveDeactivates",
     [](Driver& d) {
         GameObject* p = GameObject::Create("P");
         p->SetActive(false);
         GameObject* a = d.Make("A");
         // Moving under an inactive parent disables A at once, and moving back to the root enables
         // it, without a frame in between.
         a->transform()->SetParent(p->transform());
         a->transform()->SetParent(nullptr);
     },
     {"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable"}},
    {"ApplicationNotificationsReachActiveOnly",
     [](Driver& d) {
         d.Make("A");
         d.Make("B", nullptr, false);
         // Drops the Awake and OnEnable that Make caused, leaving the notifications alone to
         // compare.
         Journal().clear();
         d.world.SendApplicationPause(true);
         d.world.SendApplicationFocus(true);
         d.world.Quit();
         // A second Quit sends no second notification.
         d.world.Quit();
     },
     {"A.Pause", "A.Focus", "A.Quit"}},
};

INSTANTIATE_TEST_SUITE_P(Core, LifecycleOrder, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return p.param.name; });

TEST(Lifecycle, HookThatDeactivatesItsObjectStopsTheWalk) {
    // A's OnEnable deactivates its own object: B (next component) must not get OnEnable, and the
    // child must not awake.
    TestWorld world;
    Journal().clear();
    GameObject* a = GameObject::Create("A");
    // Kept inactive until all components and the child are in place, so that one SetActive call
    // walks over them all.
    a->SetActive(false);
    auto* hook = a->AddComponent<Hook>();
    a->AddComponent<Recorder>();
    GameObject::Create("C", a->transform())->AddComponent<Recorder>();
    // Deactivates the object from within the activation walk itself, so the walk must check again
    // before it goes down to C.
    struct Deactivator : Component {
        void OnEnable() override { gameObject()->SetActive(false); }
    };
    a->AddComponent<Deactivator>();
    (void)hook;
    a->SetActive(true);
    // Recorder ran before the deactivator; the deactivation undid it; the child never woke.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.OnDisable"}));
    EXPECT_FALSE(a->activeInHierarchy());
}

TEST(Lifecycle, QuitIsRequestedOnce) {
    TestWorld world;
    EXPECT_FALSE(world.quitRequested());
    // A static call, yet the request has to reach the world created in this test.
    Application::Quit();
    EXPECT_TRUE(world.quitRequested());
    EXPECT_TRUE(Application::isQuitting());
}

}  // namespace
}  // namespace tug::testing_core
