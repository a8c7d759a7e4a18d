// Routines: waits in game and real time, nesting, and when routines stop.
#include <gtest/gtest.h>

#include "engine/testing/world_test.h"
#include "tests/core/test_components.h"

namespace tug::testing_core {
namespace {

// Starts routines on a component and steps the world to see when each wait ends and what stops a
// routine. StartCoroutine runs a body up to its first wait before it returns, and frames resume it
// from there. The bodies report through references and pointers to the test's local variables, so
// they may be resumed only while the test function is still running. The owner is made anew with
// each fixture, and its object's state decides whether its routines live on.
class RoutineTest : public WorldTest {
  protected:
    Hook* owner = GameObject::Create("Owner")->AddComponent<Hook>();
};

// Counts 1 when started and 1 more for each frame that resumes it, so after n frames count is n +
// 1.
Routine CountFrames(int& count) {
    for (;;) {
        ++count;
        co_await NextFrame{};
    }
}

Routine AfterGameSeconds(float seconds, bool& done) {
    co_await WaitForSeconds{seconds};
    done = true;
}

Routine AfterRealSeconds(float seconds, bool& done) {
    co_await WaitForSecondsRealtime{seconds};
    done = true;
}

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceThenOncePerFrame) {
    int count = 0;
    auto handle = owner->StartCoroutine(CountFrames(count));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(world.routines().IsRunning(handle));
    world.StepFrames(3);
    EXPECT_EQ(count, 4);
    owner->StopCoroutine(handle);
    world.StepFrames(2);
    EXPECT_EQ(count, 4);
    EXPECT_FALSE(world.routines().IsRunning(handle));
}

TEST_F(RoutineTest, GameTimeWaitStandsStillAtTimeScaleZero) {
    bool game = false, real = false;
    owner->StartCoroutine(AfterGameSeconds(1.0f, game));
    owner->StartCoroutine(AfterRealSeconds(1.0f, real));
    // Set after both waits have begun: the game wait must follow the scale as it changes, while
    // the real wait ignores it.
    Time::setTimeScale(0.0f);
    world.Step(1.0);
    EXPECT_FALSE(game);
    EXPECT_TRUE(real);
    Time::setTimeScale(1.0f);
    // 59 frames are about 0.983 s of game time; the 60th completes the second.
    world.StepFrames(59);
    EXPECT_FALSE(game);
    world.StepFrames(1);
    EXPECT_TRUE(game);
}

TEST_F(RoutineTest, ZeroWaitStillYieldsAFrame) {
    bool done = false;
    // Even a wait of zero suspends the body, so done is still false when the call returns.
    owner->StartCoroutine(AfterGameSeconds(0.0f, done));
    EXPECT_FALSE(done);
    world.Frame();
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, StopsWhenTheObjectIsDeactivatedButNotWhenTheComponentIsDisabled) {
    int count = 0;
    owner->StartCoroutine(CountFrames(count));
    owner->setEnabled(false);
    world.StepFrames(2);
    EXPECT_EQ(count, 3) << "disabling the component keeps its routines";
    owner->gameObject()->SetActive(false);
    // Activating the object again does not bring its routines back.
    owner->gameObject()->SetActive(true);
    world.StepFrames(2);
    EXPECT_EQ(count, 3) << "deactivating the object stops them for good";
    EXPECT_EQ(world.routines().count(), 0);
}

TEST_F(RoutineTest, EndsQuietlyWithItsOwnerAndFreesItsFrame) {
    // The body loops for ever, so this destructor can run only when the routine's frame is
    // destroyed.
    struct Flag {
        bool* freed;
        ~Flag() { *freed = true; }
    };
    bool freed = false;
    int count = 0;
    // Takes pointers as parameters because a coroutine keeps its parameters in its own frame;
    // captures would stay in the lambda object, which must then outlive the routine.
    auto body = [](bool* f, int* n) -> Routine {
        Flag flag{f};
        for (;;) {
            ++*n;
            co_await NextFrame{};
        }
    };
    owner->StartCoroutine(body(&freed, &count));
    Destroy(owner->gameObject());  // at the end of the next frame, after its routines ran
    world.StepFrames(3);
    EXPECT_TRUE(freed);
    // One count at the start and one in the frame that ends with the owner's destruction; the two
    // later frames add none.
    EXPECT_EQ(count, 2);
}

TEST_F(RoutineTest, AwaitsANestedRoutine) {
    std::vector<std::string> steps;
    auto child = [](std::vector<std::string>* s) -> Routine {
        s->push_back("child start");
        co_await NextFrame{};
        co_await NextFrame{};
        s->push_back("child end");
    };
    auto parent = [child](std::vector<std::string>* s) -> Routine {
        s->push_back("parent start");
        // The child runs to its first wait at once, and when it ends the parent goes on in that
        // same frame.
        co_await child(s);
        s->push_back("parent end");
    };
    owner->StartCoroutine(parent(&steps));
    EXPECT_EQ(steps, (std::vector<std::string>{"parent start", "child start"}));
    world.Frame();
    // The first frame only takes the child from its first wait to its second, so nothing new is
    // written.
    EXPECT_EQ(steps.size(), 2u);
    world.Frame();
    EXPECT_EQ(steps,
              (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
    EXPECT_EQ(world.routines().count(), 0);
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileCheckOncePerFrame) {
    bool open = false;
    int afterUntil = 0, afterWhile = 0;
    auto until = [](bool* o, int* n) -> Routine {
        co_await WaitUntil{[o] { return *o; }};
        ++*n;
    };
    auto whileClosed = [](bool* o, int* n) -> Routine {
        // The negated condition makes this wait end at the same moment as the WaitUntil above.
        co_await WaitWhile{[o] { return !*o; }};
        ++*n;
    };
    owner->StartCoroutine(until(&open, &afterUntil));
    owner->StartCoroutine(whileClosed(&open, &afterWhile));
    world.StepFrames(5);
    EXPECT_EQ(afterUntil + afterWhile, 0);
    open = true;
    world.Frame();
    EXPECT_EQ(afterUntil, 1);
    EXPECT_EQ(afterWhile, 1);
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithOneErrorLine) {
    LogCapture log;
    auto failing = []() -> Routine {
        // Waiting first makes the exception come out of a frame's resume rather than out of
        // StartCoroutine.
        co_await NextFrame{};
        throw std::runtime_error("out of cheese");
    };
    owner->StartCoroutine(failing());
    // The second frame would expose a routine that was resumed, or logged, again after failing.
    world.StepFrames(2);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "out of cheese"), 1);
    EXPECT_EQ(world.routines().count(), 0);
}

TEST_F(RoutineTest, StoppingItselfFromInsideIsSafe) {
    int count = 0;
    auto selfStopping = [](Hook* h, int* n) -> Routine {
        for (;;) {
            ++*n;
            // Reached in the first frame. The body carries on to its next wait and is not resumed
            // after that, so the count stays at 2.
            if (*n == 2) h->StopAllCoroutines();
            co_await NextFrame{};
        }
    };
    owner->StartCoroutine(selfStopping(owner, &count));
    world.StepFrames(4);
    EXPECT_EQ(count, 2);
}

TEST_F(RoutineTest, CannotStartOnAnInactiveObject) {
    LogCapture log;
    owner->gameObject()->SetActive(false);
    int count = 0;
    // A body does not run until StartCoroutine accepts it, so a refused start leaves count at 0
    // rather than 1.
    auto handle = owner->StartCoroutine(CountFrames(count));
    EXPECT_FALSE(handle);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "StartCoroutine"), 1);
}

}  // namespace
}  // namespace tug::testing_core
