/*
 * Drives single tweens and delayed calls frame by frame and checks their values, callbacks, loops,
 * links and handles. Most animated values are locals reached through getter and setter lambdas,
 * and the fixture's bound manager moves them only when a test calls Step, Steps or Tick. That
 * makes each expected value a matter of counting: frames / 60 is the elapsed time, and its share
 * of the duration gives the progress. Linear easing is set where a value in the middle is checked
 * by hand, since the default curve is not linear. The later tests cover misuse: empty handles, a
 * manager that goes away, nested ticks and numbers that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tests/tween/tween_fixture.h"

namespace tug {
namespace {

using Events = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// Values and timing

TEST_F(TweenTest, FloatTweenStartsNextTickAndLandsExactlyOnItsEnd) {
    float v = 0.0f;
    Tween t =
        DOTween::To([&] { return v; }, [&](float x) { v = x; }, 0.7f, 0.1f).SetEase(Ease::Linear);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(v, 0.0f);  // nothing happens before the first Tick
    Step();
    // One frame of six: 0.7 / 6, about 0.117.
    EXPECT_NEAR(v, 0.7f * (kFrame / 0.1f), 1e-5f);
    Steps(4);
    EXPECT_LT(v, 0.7f);
    Step();  // 6 frames = 0.1 s
    // Exact, not near: the last frame must set the given end value rather than whatever the
    // interpolation rounds to.
    EXPECT_EQ(v, 0.7f);
    EXPECT_FALSE(t.IsActive());
    // The handle still answers after the manager has let the tween go, so finished and merely
    // killed can be told apart.
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    float v = 0.0f;
    DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    Steps(30);
    // Half time on OutQuad is 1 - 0.5 x 0.5 = 0.75; a linear default would give 0.5.
    EXPECT_NEAR(v, 0.75f, 1e-4f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    float v = 0.0f;
    Tween t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 0.5f)
                  .SetEase(Ease::Linear)
                  .SetDelay(0.5f);
    Steps(15);
    v = 5.0f;  // moved by someone else during the delay
    Steps(15);
    EXPECT_NEAR(v, 5.0f, 1e-5f);  // the frame that ends the delay starts from the value then
    Steps(15);
    // Halfway from 5 to 10. Had the start been read at creation, it would be 5 as halfway from 0
    // to 10.
    EXPECT_NEAR(v, 7.5f, 1e-4f);
    // 45 frames have run, 0.75 s, but the 0.5 s of delay is not part of the elapsed time, nor of
    // the duration below.
    EXPECT_NEAR(t.Elapsed(), 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(t.Duration(), 0.5f);
    EXPECT_FLOAT_EQ(t.Delay(), 0.5f);
    Steps(15);
    EXPECT_EQ(v, 10.0f);
}

TEST_F(TweenTest, VectorColorAndQuaternionValues) {
    Vector2 p2;
    Vector3 p3{1.0f, 1.0f, 1.0f};
    Color c = Color::white();
    Quaternion q = Quaternion::identity();
    DOTween::To([&] { return p2; }, [&](Vector2 x) { p2 = x; }, Vector2{2.0f, -4.0f}, 1.0f)
        .SetEase(Ease::Linear);
    DOTween::To([&] { return p3; }, [&](Vector3 x) { p3 = x; }, Vector3::zero(), 1.0f)
        .SetEase(Ease::Linear);
    DOTween::To([&] { return c; }, [&](Color x) { c = x; }, Color::clear(), 1.0f)
        .SetEase(Ease::Linear);
    // The quaternion goes through the same call as the other types but has to turn at an even
    // rate, which the 45 degrees at half time check.
    DOTween::To([&] { return q; }, [&](Quaternion x) { q = x; }, Quaternion::EulerZ(90.0f), 1.0f)
        .SetEase(Ease::Linear);
    Steps(30);
    EXPECT_NEAR(p2.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p2.y, -2.0f, 1e-4f);
    EXPECT_NEAR(p3.z, 0.5f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
    EXPECT_NEAR(c.g, 0.5f, 1e-4f);
    EXPECT_NEAR(q.eulerAngles().z, 45.0f, 0.01f);  // along the arc, not a straight blend
    Steps(30);
    EXPECT_EQ(p2, (Vector2{2.0f, -4.0f}));
    EXPECT_EQ(c, Color::clear());
    EXPECT_EQ(q, Quaternion::EulerZ(90.0f));
}

TEST_F(TweenTest, RelativeAndFrom) {
    float a = 3.0f;
    float b = 3.0f;
    float c = 3.0f;
    // The end is read as an offset: 3 + 2 = 5.
    DOTween::To([&] { return a; }, [&](float x) { a = x; }, 2.0f, 0.1f).SetRelative();
    // From swaps the ends: the tween runs from 10 back to the value the variable had, 3.
    DOTween::To([&] { return b; }, [&](float x) { b = x; }, 10.0f, 0.1f).From();
    EXPECT_EQ(b, 10.0f);  // From jumps to the given value at once
    // Relative and reversed together: it jumps to 3 + 1 = 4 and returns to 3.
    DOTween::To([&] { return c; }, [&](float x) { c = x; }, 1.0f, 0.1f).From(true);
    EXPECT_EQ(c, 4.0f);
    Steps(6);
    EXPECT_EQ(a, 5.0f);
    EXPECT_EQ(b, 3.0f);
    EXPECT_EQ(c, 3.0f);
}

TEST_F(TweenTest, ZeroDurationTweenCompletesOnItsFirstTick) {
    float v = 0.0f;
    DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.0f)
        .OnStart(Record("start"))
        .OnComplete(Record("complete"));
    // Start and completion fall into one tick, with no division by the zero length showing up in
    // the value.
    Step();
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(events, (Events{"start", "complete"}));
}

// ---------------------------------------------------------------------------------------------
// Game and unscaled time

TEST_F(TweenTest, AtTimeScaleZeroGameTimeTweensStandStillAndUnscaledOnesMove) {
    float game = 0.0f;
    float real = 0.0f;
    DOTween::To([&] { return game; }, [&](float x) { game = x; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    DOTween::To([&] { return real; }, [&](float x) { real = x; }, 1.0f, 0.5f)
        .SetEase(Ease::Linear)
        .SetUpdate(true);
    // Step passes an unscaled frame whatever the scale is, so 15 frames are 0.25 s for the
    // unscaled tween and nothing for the other.
    Steps(15, 0.0f);
    EXPECT_EQ(game, 0.0f);
    EXPECT_NEAR(real, 0.5f, 1e-4f);
    Steps(15, 0.5f);  // half speed: a quarter of the way
    // 15 frames at half speed are 0.125 s of game time, a quarter of the 0.5 s.
    EXPECT_NEAR(game, 0.25f, 1e-4f);
    EXPECT_EQ(real, 1.0f);
}

TEST_F(TweenTest, DelayedCallRunsOnUnscaledTimeUnlessAskedForGameTime) {
    int realCalls = 0;
    int gameCalls = 0;
    DOVirtual::DelayedCall(0.5f, [&] { ++realCalls; });
    DOVirtual::DelayedCall(
        0.5f, [&] { ++gameCalls; }, false);
    // One frame short of 0.5 s, so a call that comes a frame early is caught.
    Steps(29, 0.0f);
    EXPECT_EQ(realCalls, 0);
    Step(0.0f);  // 30 frames of unscaled time = 0.5 s
    EXPECT_EQ(realCalls, 1);
    EXPECT_EQ(gameCalls, 0);
    // The game clock has stood still so far and needs 30 frames of its own, whatever the unscaled
    // clock has done.
    Steps(29);
    EXPECT_EQ(gameCalls, 0);
    Step();
    EXPECT_EQ(gameCalls, 1);
    Steps(60);
    EXPECT_EQ(realCalls, 1);
    EXPECT_EQ(gameCalls, 1);
}

TEST_F(TweenTest, VirtualFloatPassesEveryValue) {
    std::vector<float> seen;
    DOVirtual::Float(2.0f, 4.0f, 0.05f, [&](float x) { seen.push_back(x); }).SetEase(Ease::Linear);
    Steps(5);
    // 0.05 s is three frames. The starting value 2 is not reported, and the two extra frames add
    // nothing after the end.
    ASSERT_EQ(seen.size(), 3u);
    // A third of the way from 2 to 4.
    EXPECT_NEAR(seen[0], 2.0f + 2.0f / 3.0f, 1e-4f);
    EXPECT_EQ(seen.back(), 4.0f);
}

TEST_F(TweenTest, TweensCreatedDuringATickStartOnTheNextOne) {
    float v = 0.0f;
    // Lives outside the callback, so the tween made during the tick can be inspected after it.
    Tween inner;
    DOVirtual::DelayedCall(0.0f, [&] {
        inner = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
                    .SetEase(Ease::Linear);
    });
    Step();
    EXPECT_TRUE(inner.IsActive());
    // The tick that created it must not advance it as well, otherwise its first frame would depend
    // on where it stands in the manager's list.
    EXPECT_EQ(inner.Elapsed(), 0.0f);
    EXPECT_EQ(v, 0.0f);
    Step();
    EXPECT_NEAR(inner.Elapsed(), kFrame, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Callbacks and kill

TEST_F(TweenTest, CallbacksRunStartUpdateCompleteThenKill) {
    float v = 0.0f;
    DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 2.0f * kFrame)
        .SetDelay(kFrame)
        .OnStart(Record("start"))
        .OnUpdate(Record("update"))
        .OnStepComplete(Record("step"))
        .OnComplete(Record("complete"))
        .OnKill(Record("kill"));
    Step();  // the delay ends on this frame, exactly at the start
    // These two frames cover the whole length, 2 x 1/60 s.
    Step();
    Step();
    Steps(3);
    // Three updates for two frames of length: one at position 0 when the delay ends, one in the
    // middle and one at the end. The step callback comes before the completion, and the kill
    // closes the list.
    EXPECT_EQ(events, (Events{"start", "update", "update", "update", "step", "complete", "kill"}));
}

TEST_F(TweenTest, KillWithoutCompletingNeverRunsOnComplete) {
    float v = 0.0f;
    int completes = 0;
    int kills = 0;
    Tween t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
                  .OnComplete([&] { ++completes; })
                  .OnKill([&] { ++kills; });
    Steps(10);
    const float reached = v;
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    t.Kill();
    // Asking for completion on a dead handle must not complete it after the fact, which
    // `completes` shows below.
    t.Kill(true);  // a dead handle does nothing
    Steps(120);
    EXPECT_EQ(v, reached);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, KillCompletingJumpsToTheEndAndCompletesOnce) {
    float v = 0.0f;
    int completes = 0;
    int kills = 0;
    Tween t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
                  .SetLoops(3, LoopType::Incremental)
                  .OnComplete([&] { ++completes; })
                  .OnKill([&] { ++kills; });
    Steps(10);
    t.Kill(true);
    // Incremental loops add one full distance each, so the end of three loops from 0 to 1 is 3,
    // not 1.
    EXPECT_EQ(v, 3.0f);
    // The jump skips over three loop ends but completes the tween once.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    t.Kill(true);
    Steps(240);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, KillBeforeTheFirstTickCompletingStillCompletes) {
    float v = 0.0f;
    int completes = 0;
    Tween t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
                  .SetDelay(5.0f)
                  .OnComplete([&] { ++completes; });
    // Neither the 5 s delay nor the first tick has to pass; the jump to the end works from the
    // untouched state.
    t.Kill(true);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, KillsDuringTheTickAreSafe) {
    float a = 0.0f;
    float b = 0.0f;
    int bUpdates = 0;
    Tween tb;
    Tween ta = DOTween::To([&] { return a; }, [&](float x) { a = x; }, 1.0f, 1.0f);
    // Both handles are captured by reference: `tb` is still empty here and gets its tween only
    // afterwards, so a copy would kill nothing.
    ta.OnUpdate([&] {
        ta.Kill();  // itself, from inside its own callback
        tb.Kill();  // and one later in the list
    });
    tb = DOTween::To([&] { return b; }, [&](float x) { b = x; }, 1.0f, 1.0f).OnUpdate([&] {
        ++bUpdates;
    });
    Step();
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    // `ta` was created first and is ticked first, so `tb` is dead before its turn in the same tick
    // and is skipped.
    EXPECT_EQ(bUpdates, 0);
    // Both are gone from the count as soon as the tick ends.
    EXPECT_EQ(tweens.Count(), 0);
    Steps(5);
    EXPECT_EQ(b, 0.0f);
}

TEST_F(TweenTest, CompleteAskedFromItsOwnCallbackRunsAfterTheStep) {
    float v = 0.0f;
    Tween t;
    t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
            .OnUpdate([&] {
                events.push_back("update");
                // Called while the step is still running, so it is held back until the step is
                // over. The jump to the end then runs the update callback a second time, and the
                // request made there causes no second completion.
                t.Complete();
            })
            .OnComplete([&] {
                events.push_back("complete");
                t.OnComplete(nullptr);  // replacing the running callback is safe
            });
    Step();
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(events, (Events{"update", "update", "complete"}));
    EXPECT_FALSE(t.IsActive());
}

// ---------------------------------------------------------------------------------------------
// Links and targets

TEST_F(TweenTest, LinkedTweenDiesWithItsObject) {
    auto thing = std::make_unique<Thing>();
    float v = 0.0f;
    int completes = 0;
    int kills = 0;
    Tween t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
                  .SetLink(thing.get())
                  .OnComplete([&] { ++completes; })
                  .OnKill([&] { ++kills; });
    Steps(10);
    EXPECT_TRUE(t.IsActive());
    thing.reset();
    const float reached = v;
    // The manager notices the missing object on the next tick, kills the tween and writes nothing,
    // so `v` stays at what it had reached.
    Step();
    EXPECT_FALSE(t.IsActive());
    Steps(120);
    EXPECT_EQ(v, reached);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, KillByTargetTouchesOnlyThatTarget) {
    Thing first;
    auto second = std::make_unique<Thing>();
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    Tween ta =
        DOTween::To([&] { return a; }, [&](float x) { a = x; }, 1.0f, 1.0f).SetTarget(&first);
    Tween tb =
        DOTween::To([&] { return b; }, [&](float x) { b = x; }, 1.0f, 1.0f).SetTarget(second.get());
    Tween tc =
        DOTween::To([&] { return c; }, [&](float x) { c = x; }, 1.0f, 1.0f).SetTarget(&first);
    EXPECT_TRUE(DOTween::IsTweening(&first));
    // Completes `ta` and `tc` on the spot without a tick and returns how many it hit; `tb` has
    // another target and plays on.
    EXPECT_EQ(DOTween::Kill(&first, true), 2);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_FALSE(DOTween::IsTweening(&first));
    EXPECT_TRUE(tb.IsActive());
    // A destroyed target is never touched again.
    second.reset();
    Step();
    EXPECT_FALSE(tb.IsActive());
    // The setter is not called even once more, although the tween had not been killed by hand.
    EXPECT_EQ(b, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Loops

TEST_F(TweenTest, LoopTypes) {
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        float atHalfOfSecondLoop;
        float atEnd;
    };
    // Yoyo ends where its last loop leads: back at 0 after an even number of loops, at 1 after an
    // odd one. Incremental is at 1 + 0.5 halfway through its second loop.
    const Case cases[] = {
        {"restart", LoopType::Restart, 2, 0.5f, 1.0f},
        {"yoyo even", LoopType::Yoyo, 2, 0.5f, 0.0f},
        {"yoyo odd", LoopType::Yoyo, 3, 0.5f, 1.0f},
        {"incremental", LoopType::Incremental, 3, 1.5f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float v = 0.0f;
        int steps = 0;
        Tween t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnStepComplete([&] { ++steps; });
        Steps(15);
        EXPECT_NEAR(v, 0.5f, 1e-4f);
        Steps(30);  // half of the second loop
        EXPECT_NEAR(v, c.atHalfOfSecondLoop, 1e-4f);
        EXPECT_EQ(t.CompletedLoops(), 1);
        // One loop is 30 frames and 45 have run. The rest is 15 to finish the second loop plus 30
        // for each further one: 60 frames in total for two loops, 90 for three.
        Steps(15 + 30 * (c.loops - 2));
        EXPECT_EQ(v, c.atEnd);
        EXPECT_EQ(steps, c.loops);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTest, YoyoComesBackAlongTheSameCurve) {
    float v = 0.0f;
    DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
        .SetEase(Ease::InQuad)
        .SetLoops(2, LoopType::Yoyo);
    Steps(30);
    const float out = v;
    Steps(60);  // the same point on the way back
    // InQuad gives 0.25 halfway out. Going back retraces the curve and meets 0.25 again; easing
    // the way back afresh would give 0.75.
    EXPECT_NEAR(v, out, 1e-4f);
}

TEST_F(TweenTest, EndlessLoopsRunUntilCompleted) {
    float v = 0.0f;
    int completes = 0;
    Tween t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.25f)
                  .SetEase(Ease::Linear)
                  .SetLoops(-1)
                  .OnComplete([&] { ++completes; });
    // Endless tweens have no finite length, so code that adds up or divides by durations has to
    // expect infinity.
    EXPECT_EQ(t.Duration(), std::numeric_limits<float>::infinity());
    // 1206 frames are 20.1 s, or 80.4 loops of 0.25 s: 80 completed and 0.4 into the next. The
    // long run also shows that rounding does not pile up.
    Steps(60 * 20 + 6);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(t.CompletedLoops(), 80);
    EXPECT_NEAR(v, 0.4f, 1e-3f);
    t.Complete();  // ends the current loop
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
}

// ---------------------------------------------------------------------------------------------
// Control

TEST_F(TweenTest, PausePlayGotoRestart) {
    float v = 0.0f;
    Tween t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetAutoKill(false)
                  .OnStart(Record("start"))
                  .OnComplete(Record("complete"));
    Steps(15);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    // Frames spent paused are not caught up later: 15 played, 15 paused and 15 played make 0.5.
    Steps(15);
    EXPECT_NEAR(v, 0.25f, 1e-4f);
    t.Play();
    Steps(15);
    EXPECT_NEAR(v, 0.5f, 1e-4f);

    t.Goto(0.2f);  // back: no callbacks, and paused
    EXPECT_NEAR(v, 0.2f, 1e-5f);
    EXPECT_FALSE(t.IsPlaying());
    Steps(10);
    EXPECT_NEAR(v, 0.2f, 1e-5f);
    t.Goto(1.0f, true);  // forward to the end: completes, kept alive by SetAutoKill(false)
    EXPECT_EQ(v, 1.0f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());

    // Works on a tween that has already completed, because turning auto-kill off left it in the
    // manager. It goes back to the start at once, before any tick.
    t.Restart();
    EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(t.IsPlaying());
    Steps(60);
    EXPECT_EQ(v, 1.0f);
    // The second pair comes from the restart. Going back to 0.2 in between recorded nothing.
    EXPECT_EQ(events, (Events{"start", "complete", "start", "complete"}));
    // With auto-kill off the tween stays until it is killed by hand.
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RestartFromOnCompleteReplaysAKeptTween) {
    float v = 0.0f;
    int completes = 0;
    Tween t;
    t = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.1f)
            .SetAutoKill(false)
            .OnComplete([&] {
                // The restart is asked for while the completion is still running. Two restarts
                // give three runs of 6 frames, 18 in all, so 60 frames would also reveal a fourth.
                if (++completes < 3) t.Restart();
            });
    Steps(60);
    EXPECT_EQ(completes, 3);
    EXPECT_EQ(v, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Handles and the manager

TEST_F(TweenTest, EmptyAndOrphanedHandlesAreSafe) {
    Tween empty;
    EXPECT_FALSE(empty.IsActive());
    // The setters return a handle even when there is no tween behind it, so a chain of calls needs
    // no check in between.
    empty.SetEase(Ease::InQuad).SetDelay(1.0f).OnComplete([] {});
    empty.Kill(true);
    empty.Restart();
    EXPECT_EQ(empty.Elapsed(), 0.0f);

    Tween orphan;
    float v = 0.0f;
    bool called = false;
    {
        // Declared in an inner scope so that the manager is destroyed while `orphan` still points
        // to one of its tweens.
        TweenManager local;
        TweenManager::Bind(&local);
        orphan = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).OnKill([&] {
            called = true;
        });
        local.Tick(0.1f, 0.1f);
    }
    EXPECT_NE(&TweenManager::Current(), &tweens);  // back on the fallback
    // The fixture's manager was replaced by the local one and has to be bound again by hand.
    TweenManager::Bind(&tweens);
    EXPECT_FALSE(orphan.IsActive());
    EXPECT_FALSE(called);  // a manager going away runs no callbacks
    orphan.Complete();
    orphan.Restart();
    // The tick moved the value part of the way; completing the orphan must not bring it to 1.
    EXPECT_LT(v, 1.0f);
}

TEST_F(TweenTest, CountsAndKillAll) {
    float v = 0.0f;
    DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    // A delayed call counts as a tween of its own even with no function to run.
    DOVirtual::DelayedCall(1.0f, nullptr);
    Sequence s = DOTween::Sequence();
    s.Append(DOTween::To([&] { return v; }, [&](float x) { v = x; }, 2.0f, 1.0f));
    EXPECT_EQ(tweens.Count(), 3);  // the appended tween belongs to the sequence
    EXPECT_EQ(tweens.KillAll(), 3);
    EXPECT_EQ(tweens.Count(), 0);
    Step();
    // KillAll ends the tweens without completing them, so none of the end values is written, then
    // or on the next tick.
    EXPECT_EQ(v, 0.0f);
}

TEST_F(TweenTest, TickFromInsideACallbackIsRefused) {
    int calls = 0;
    DOVirtual::DelayedCall(0.0f, [&] {
        ++calls;
        // Refused with a warning. Were it let through, the manager would walk its list again in
        // the middle of walking it.
        tweens.Tick(1.0f, 1.0f);
    });
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "TweenManager.Tick"), 1);
}

// Broken numbers from outside (a bad frame time, a bad authored duration) never hang or break a
// frame; the tween plays as if the value were the nearest sound one.
TEST_F(TweenTest, BrokenNumbersAreContained) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    float v = 0.0f;
    float w = 0.0f;
    Tween endless = DOTween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f)
                        .SetLoops(-1)
                        .SetDelay(nan);
    Tween instant = DOTween::To([&] { return w; }, [&](float x) { w = x; }, 1.0f, nan);
    // Broken game time beside a sound unscaled frame; the next tick has both broken.
    tweens.Tick(nan, kFrame);
    tweens.Tick(inf, inf);
    // Several broken numbers have come in by now, yet one warning is expected, so a bad value that
    // returns on each frame does not flood the log.
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "not a finite number"), 1);
    EXPECT_EQ(v, 0.0f);
    // An infinite position in an endless tween has no last loop to stop at, so the jump is
    // answered with a warning.
    endless.Goto(inf);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Tween.Goto"), 1);
    Step();
    EXPECT_EQ(w, 1.0f);  // no length: done on the first frame
    // An ordinary frame still moves it, so the broken ticks left no trace in its time.
    EXPECT_GT(v, 0.0f);
    EXPECT_TRUE(endless.IsActive());
    // The delay that was not a number has become zero.
    EXPECT_EQ(endless.Delay(), 0.0f);
}

}  // namespace
}  // namespace tug
