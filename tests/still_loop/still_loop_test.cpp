// A window loop that sleeps while nothing moves, driven here by the fixed-step clock: the world
// says what is due, the loop sleeps until then (or until input) and hands the world the time
// slept, so timers fire at the game time they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics2d_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/testing/world_test.h"
#include "engine/time/wake.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_system.h"

namespace tug {
namespace {

constexpr double kStep = 1.0 / 60.0;

/// Counts the frames drawn and notes the clock time of each.
struct DrawCounter : WorldSystem {
    int frames = 0;
    std::vector<double> at;
    void Render(World& world) override {
        ++frames;
        at.push_back(world.time().realtimeSinceStartup);
    }
};

/// Notes the game time of each timed call it gets.
struct Timed : Component {
    std::vector<double> at;
    bool spinning = false;
    void Ping() { at.push_back(Time::state().time); }
    bool animating() const override { return spinning; }
    void Update() override {}
    static void Reflect(TypeBuilder<Timed>& t) { t.method("Ping", &Timed::Ping); }
};

class StillLoopTest : public WorldTest {
  public:
    void SetUp() override {
        TypeRegistry::Register<Timed, Component>("StillLoopTimed");
        RegisterPhysicsTypes();
        RegisterParticleTypes();
        counter = &world.AddSystem<DrawCounter>();
        world.AddSystem<Physics2DSystem>();
        world.AddSystem<TweenSystem>();
        timed = GameObject::Create("timed")->AddComponent<Timed>();
    }

    /// Runs the window loop's turns for `seconds` of clock time: a frame, then a sleep while
    /// nothing is due. Input arrives at the clock times in `inputs`.
    void Run(double seconds) {
        FixedStepClock& clock = world.fixedClock();
        const double end = clock.Now() + seconds;
        while (clock.Now() < end - 1e-9) {
            world.Frame();
            if (SleepWhileStill(
                    clock, world.time(), [this] { return world.NextWake(); },
                    [this](double s) { return Wait(s); }) > 0.0) {
                world.PassStillTime(kStep);
            }
        }
    }

    /// The window's wait: the clock moves on by `seconds`, or to the next input.
    bool Wait(double seconds) {
        FixedStepClock& clock = world.fixedClock();
        if (!inputs.empty() && inputs.front() <= clock.Now() + seconds) {
            clock.Skip(std::max(0.0, inputs.front() - clock.Now()));
            inputs.pop_front();
            ++inputsSeen;
            return true;
        }
        clock.Skip(seconds);
        return false;
    }

    /// Frames drawn while the loop runs for `seconds`.
    int FramesIn(double seconds) {
        const int before = counter->frames;
        Run(seconds);
        return counter->frames - before;
    }

    DrawCounter* counter = nullptr;
    Timed* timed = nullptr;
    std::deque<double> inputs;
    int inputsSeen = 0;
};

TEST_F(StillLoopTest, StillScreenDrawsAboutOncePerLongestSleep) {
    Run(0.5);  // the first frames start what there is
    const int frames = FramesIn(10.0);
    EXPECT_LE(frames, static_cast<int>(10.0 / kLongestStillSleep) + 1);
    EXPECT_GE(frames, 5);
    // Game time still went on with the clock.
    EXPECT_NEAR(world.time().time, world.fixedClock().Now(), kStep + 1e-6);
}

TEST_F(StillLoopTest, InputWakesTheLoopAtOnce) {
    Run(0.5);
    inputs = {2.25, 2.3, 4.0};
    // A condition wait keeps no frames of its own: it sees the change in the input's frame.
    timed->StartCoroutine([](StillLoopTest* test) -> Routine {
        co_await WaitUntil{[test] { return test->inputsSeen >= 2; }};
        test->timed->Ping();
    }(this));
    const int before = counter->frames;
    Run(4.0);
    ASSERT_EQ(timed->at.size(), 1u);
    EXPECT_NEAR(timed->at[0], 2.3 + kStep, 1e-6);
    for (double input : {2.25, 2.3, 4.0}) {
        SCOPED_TRACE(input);
        const auto next = std::lower_bound(counter->at.begin(), counter->at.end(), input);
        ASSERT_NE(next, counter->at.end());
        EXPECT_LE(*next - input, kStep + 1e-6) << "drawn in the frame after the input";
    }
    // Three inputs and a frame a second between them.
    EXPECT_LE(counter->frames - before, 3 + static_cast<int>(4.0 / kLongestStillSleep) + 1);
}

struct TimerCase {
    const char* name;
    std::function<void(Timed&)> start;
    double due;  // game time the call names
    float timeScale = 1.0f;
};

TEST_F(StillLoopTest, TimersFireAtTheirGameTimeAcrossASleep) {
    const std::vector<TimerCase> cases = {
        {"invoke", [](Timed& t) { t.Invoke("Ping", 2.5f); }, 2.5},
        {"repeating invoke", [](Timed& t) { t.InvokeRepeating("Ping", 1.2f, 3.0f); }, 1.2},
        {"routine on game time",
         [](Timed& t) {
             t.StartCoroutine([](Timed* self) -> Routine {
                 co_await WaitForSeconds{1.7f};
                 self->Ping();
             }(&t));
         },
         1.7},
        {"routine on real time at half speed",
         [](Timed& t) {
             t.StartCoroutine([](Timed* self) -> Routine {
                 co_await WaitForSecondsRealtime{3.0f};
                 self->Ping();
             }(&t));
         },
         1.5, 0.5f},
        {"invoke at half speed", [](Timed& t) { t.Invoke("Ping", 1.0f); }, 1.0, 0.5f},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld fresh;
        fresh.AddSystem<TweenSystem>();
        auto* t = GameObject::Create("timed")->AddComponent<Timed>();
        Time::setTimeScale(c.timeScale);
        fresh.Frame();
        const double start = fresh.time().time;
        c.start(*t);
        FixedStepClock& clock = fresh.fixedClock();
        int frames = 0;
        while (t->at.empty() && clock.Now() < 20.0) {
            fresh.Frame();
            ++frames;
            if (SleepWhileStill(
                    clock, fresh.time(), [&] { return fresh.NextWake(); },
                    [&](double s) {
                        clock.Skip(s);
                        return false;
                    }) > 0.0) {
                fresh.PassStillTime(kStep);
            }
        }
        ASSERT_EQ(t->at.size(), 1u);
        EXPECT_GE(t->at[0] - start, c.due - 1e-6) << "not early";
        EXPECT_LE(t->at[0] - start, c.due + 2 * kStep) << "not late";
        EXPECT_LE(frames, 6) << "slept instead of drawing";
    }
}

TEST_F(StillLoopTest, WhatMovesKeepsEveryFrameThenTheScreenGoesStill) {
    struct MovingCase {
        const char* name;
        std::function<void()> start;
        double moves;  // seconds it keeps moving, at least
    };
    const std::vector<MovingCase> cases = {
        {"tween", [] { DOMoveX(GameObject::Create("slide")->transform(), 3.0f, 1.0f); }, 1.0},
        {"particles",
         [] {
             auto* ps = GameObject::Create("puff")->AddComponent<ParticleSystem>();
             ps->main.looping = false;
             ps->main.duration = 0.2f;
             ps->main.startLifetime = 0.8f;
             ps->Play();
         },
         0.9},
        {"falling body",
         [] {
             GameObject* ground = GameObject::Create("ground");
             ground->transform()->setPosition(Vector2{0, -1});
             ground->AddComponent<BoxCollider2D>()->setSize({20, 1});
             GameObject* box = GameObject::Create("box");
             box->transform()->setPosition(Vector2{0, 1});
             box->AddComponent<Rigidbody2D>();
             box->AddComponent<BoxCollider2D>()->setSize({1, 1});
         },
         0.5},
        {"component animating in its update", [this] { timed->spinning = true; }, 3.0},
    };
    for (const MovingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run(1.0);
        c.start();
        const int frames = FramesIn(c.moves);
        EXPECT_GE(frames, static_cast<int>(c.moves / kStep) - 1) << "every frame while it moves";
        timed->spinning = false;
        Run(4.0);  // it ends
        EXPECT_LE(FramesIn(5.0), 6) << "still again";
    }
}

TEST(WakeTimeTest, SecondsUntilTheNextFrame) {
    TimeState last;
    last.time = 10.0;
    last.realtimeSinceStartup = 20.0;
    last.timeScale = 0.5f;
    WakeTime game;
    game.AtGame(11.0);  // one game second: two real seconds at half speed
    EXPECT_DOUBLE_EQ(game.SecondsFrom(last, 20.5), 1.5);
    WakeTime real;
    real.AtReal(21.0);
    real.AtGame(100.0);
    EXPECT_DOUBLE_EQ(real.SecondsFrom(last, 20.25), 0.75);
    last.timeScale = 0.0f;  // game time stands still: only real timers and input wake
    EXPECT_EQ(game.SecondsFrom(last, 20.0), WakeTime::kNever);
    WakeTime late;
    late.AtReal(19.0);
    EXPECT_EQ(late.SecondsFrom(last, 20.0), 0.0);
    WakeTime moving;
    moving.Now("test");
    EXPECT_EQ(moving.SecondsFrom(last, 20.0), 0.0);
}

}  // namespace
}  // namespace tug
