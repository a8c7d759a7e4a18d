/*
 * Plays sequences of tweens, waits and callbacks on a hand-driven clock and checks the values
 * reached, the frame they are reached on and the order of the callbacks. A test builds its
 * sequence around local floats, advances the fixture's manager with Step, Steps or a direct Tick,
 * then compares the floats, the shared `events` list and the captured log. Building comes before
 * the first tick, because a started sequence refuses more elements. Frame counts are seconds times
 * 60, so 0.5 s is 30 frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/tween/tween_fixture.h"

namespace tug {
namespace {

using Events = std::vector<std::string>;

// Adds two helpers to the shared fixture. Tweens made by `Move` hold a reference to the caller's
// float, so that float must outlive the ticks that play them.
class SequenceTest : public TweenTest {
  protected:
    /// A linear tween of `value` to `end` over `seconds` that records "<name> start" and
    /// "<name> complete".
    Tween Move(float& value, float end, float seconds, const std::string& name) {
        return DOTween::To([&value] { return value; }, [&value](float x) { value = x; }, end,
                           seconds)
            .SetEase(Ease::Linear)
            .OnStart(Record(name + " start"))
            .OnComplete(Record(name + " complete"));
    }
    /// Frames until `done` becomes true (at most `limit`), counting the frame it happens on.
    int FramesUntil(const bool& done, int limit = 10000) {
        // `done` is a reference, so a callback that sets it during Step is seen right after that
        // step. Counting from 1 makes the result comparable with seconds x 60; -1 means the limit
        // ran out.
        for (int frame = 1; frame <= limit; ++frame) {
            Step();
            if (done) return frame;
        }
        return -1;
    }
};

// The loading bar: to r x max over 0.6 x loadTime, out-sine; wait r; to max over 0.4 x
// loadTime; wait 0.4 s; then the done call. The call must come on the first frame whose
// accumulated time reaches the sum, and the bar must sit exactly on its targets.
TEST_F(SequenceTest, LoadingBarSequenceFiresOnTheExpectedFrame) {
    struct Case {
        float loadTime;
        float r;
        int frame;  // ceil(60 * (loadTime + r + 0.4))
    };
    // For example, 1.0 + 0.37 + 0.4 = 1.77 s is 106.2 frames, so the call falls on frame 107. A
    // sum that is a whole number of frames, such as 1.6 s = 96, must not slip to the next frame
    // through rounding of the added frame times.
    const Case cases[] = {
        {1.0f, 0.2f, 96},  {1.0f, 0.25f, 99}, {1.0f, 0.37f, 107},
        {1.0f, 0.6f, 120}, {6.0f, 0.2f, 396}, {6.0f, 0.43f, 410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loadTime " << c.loadTime << " r " << c.r);
        float value = 0.0f;
        const float maximum = c.loadTime;
        bool done = false;
        // Starts at a value the bar never takes, so a completion that did not run cannot pass for
        // one that did.
        float atFirstEnd = -1.0f;
        Tween first = DOTween::To([&] { return value; }, [&](float x) { value = x; }, c.r * maximum,
                                  0.6f * c.loadTime)
                          .SetEase(Ease::OutSine)
                          .OnComplete([&] { atFirstEnd = value; });
        Sequence seq = DOTween::Sequence();
        seq.Append(first)
            .AppendInterval(c.r)
            .Append(DOTween::To([&] { return value; }, [&](float x) { value = x; }, maximum,
                                0.4f * c.loadTime)
                        .SetEase(Ease::OutSine))
            .AppendInterval(0.4f)
            .AppendCallback([&] { done = true; });
        EXPECT_NEAR(seq.Duration(), c.loadTime + c.r + 0.4f, 1e-5f);
        EXPECT_EQ(FramesUntil(done), c.frame);
        // Compared exactly: the value is read inside the first tween's completion, after it has
        // landed and before the second tween moves it on.
        EXPECT_EQ(atFirstEnd, c.r * maximum);
        EXPECT_EQ(value, maximum);
        EXPECT_LE(value / maximum, 1.0f);
        EXPECT_FALSE(seq.IsActive());
    }
}

// The white-screen transition: wait, fade in, the callback at full white, hold, fade out.
TEST_F(SequenceTest, WhiteScreenCallbackRunsOnceAtFullWhite) {
    float alpha = 0.0f;
    int calls = 0;
    float alphaAtCall = -1.0f;
    int callFrame = 0;
    // Declared outside the loop so that the callback can note the frame it runs in.
    int frame = 0;
    Sequence seq = DOTween::Sequence();
    seq.AppendInterval(2.0f)
        .Append(DOTween::To([&] { return alpha; }, [&](float x) { alpha = x; }, 1.0f, 0.5f)
                    .SetEase(Ease::Linear))
        .AppendCallback([&] {
            ++calls;
            alphaAtCall = alpha;
            callFrame = frame;
        })
        .AppendInterval(0.1f)
        .Append(DOTween::To([&] { return alpha; }, [&](float x) { alpha = x; }, 0.0f, 0.5f)
                    .SetEase(Ease::Linear));
    // The timeline ends at 3.1 s, frame 186. Running on to frame 240 would expose a callback that
    // fires again or a value that is still being written.
    for (frame = 1; frame <= 240; ++frame) Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(alphaAtCall, 1.0f);
    EXPECT_EQ(callFrame, 150);  // 2.5 s
    EXPECT_EQ(alpha, 0.0f);
}

TEST_F(SequenceTest, TimeBeyondAnElementCarriesIntoTheNext) {
    float a = 0.0f;
    float b = 0.0f;
    Sequence seq = DOTween::Sequence();
    seq.Append(Move(a, 1.0f, 0.1f, "a")).Append(Move(b, 1.0f, 0.1f, "b"));
    // Of the 0.15 s, `a` uses 0.1 s and the remaining 0.05 s goes to `b`, half of its length.
    tweens.Tick(0.15f, 0.15f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 0.5f, 1e-5f);
    EXPECT_EQ(events, (Events{"a start", "a complete", "b start"}));
    EXPECT_NEAR(seq.Elapsed(), 0.15f, 1e-6f);
}

TEST_F(SequenceTest, OneLongFrameRunsCallbacksInTimelineOrder) {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    Sequence seq = DOTween::Sequence();
    // Elements are added out of time order here, so the result has to follow their positions on
    // the timeline. The prepended callback has no length and shifts nothing, which keeps the
    // duration at 0.5 s.
    seq.Append(Move(a, 1.0f, 0.5f, "a"))           // 0.0 - 0.5
        .Join(Move(b, 1.0f, 0.2f, "b"))            // 0.0 - 0.2
        .AppendCallback(Record("call 0.5"))        // 0.5
        .InsertCallback(0.3f, Record("call 0.3"))  // 0.3, added out of order
        .Insert(0.1f, Move(c, 1.0f, 0.1f, "c"))    // 0.1 - 0.2
        .PrependCallback(Record("call first"))     // 0.0, before everything
        .OnComplete(Record("seq complete"));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    tweens.Tick(1.0f, 1.0f);
    // At equal times, `a` and `b` start in the order they were added, and an ending tween
    // completes before a callback placed at the same time: "a complete" precedes "call 0.5". The
    // tick is twice the sequence's length, yet everything runs once.
    EXPECT_EQ(events, (Events{"call first", "a start", "b start", "c start", "b complete",
                              "c complete", "call 0.3", "a complete", "call 0.5", "seq complete"}));
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1.0f);
}

TEST_F(SequenceTest, JoinPlaysWithTheLastAppendedElement) {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    Sequence seq = DOTween::Sequence();
    // `b` starts after the wait, at 0.75 s, and the joined `c` starts with it. The total is 0.5 +
    // 0.25 + 0.5 = 1.25 s, as `c` ends earlier than `b`.
    seq.Append(Move(a, 1.0f, 0.5f, "a"))
        .AppendInterval(0.25f)
        .Append(Move(b, 1.0f, 0.5f, "b"))
        .Join(Move(c, 2.0f, 0.25f, "c"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
    Steps(54);  // 0.9 s
    // 0.9 s is 0.15 s into both: 0.15 / 0.5 = 0.3 for `b`, and 0.15 / 0.25 of the way to 2 = 1.2
    // for `c`.
    EXPECT_NEAR(b, 0.3f, 1e-4f);
    EXPECT_NEAR(c, 1.2f, 1e-4f);
    Steps(21);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 2.0f);
}

TEST_F(SequenceTest, PrependShiftsEverythingLater) {
    float a = 0.0f;
    float b = 0.0f;
    Sequence seq = DOTween::Sequence();
    // The last thing prepended comes first: wait until 0.25 s, `b` until 0.5 s, `a` until 1.0 s.
    // Each block of 15 frames below ends on one of these borders or in the middle of `a`.
    seq.Append(Move(a, 1.0f, 0.5f, "a")).Prepend(Move(b, 1.0f, 0.25f, "b")).PrependInterval(0.25f);
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    Steps(15);
    EXPECT_NEAR(b, 0.0f, 1e-5f);
    Steps(15);
    EXPECT_EQ(b, 1.0f);
    EXPECT_NEAR(a, 0.0f, 1e-5f);
    Steps(15);
    EXPECT_NEAR(a, 0.5f, 1e-4f);
}

TEST_F(SequenceTest, NestedStartValuesAreReadWhenEachElementStarts) {
    float v = 0.0f;
    Sequence seq = DOTween::Sequence();
    // Both tweens drive the same float, so the end of the first is the start of the second.
    seq.Append(Move(v, 1.0f, 0.25f, "up")).Append(Move(v, 3.0f, 0.25f, "on"));
    Steps(15);
    EXPECT_NEAR(v, 1.0f, 1e-5f);
    Steps(15);  // the second tween went from 1, not from 0
    EXPECT_EQ(v, 3.0f);
    // One frame past the end, to show that the finished sequence leaves the value alone.
    Steps(1);
    EXPECT_EQ(v, 3.0f);
}

TEST_F(SequenceTest, NestedSequencesAndDelays) {
    float a = 0.0f;
    float b = 0.0f;
    Sequence inner = DOTween::Sequence();
    inner.Append(Move(a, 1.0f, 0.25f, "a")).AppendCallback(Record("inner call"));
    Sequence outer = DOTween::Sequence();
    // The delay counts towards the length: 0.25 + 0.25 for `b` and 0.25 for the inner sequence
    // give 0.75 s.
    outer.Append(Move(b, 1.0f, 0.25f, "b").SetDelay(0.25f))
        .Append(inner)
        .AppendCallback(Record("outer call"));
    EXPECT_FLOAT_EQ(outer.Duration(), 0.75f);
    // 14 frames are about 0.233 s, one frame short of the end of the delay.
    Steps(14);
    EXPECT_TRUE(events.empty());  // b waits out its delay inside the sequence
    Steps(46);
    // Both callbacks sit at 0.75 s; the inner one runs first because the inner sequence has to
    // finish before the outer one moves past it.
    EXPECT_EQ(events, (Events{"b start", "b complete", "a start", "a complete", "inner call",
                              "outer call"}));
    EXPECT_FALSE(inner.IsActive());
}

// ---------------------------------------------------------------------------------------------
// Kill

TEST_F(SequenceTest, KillWithoutCompletingKillsTheContentsAndRunsNoCompletion) {
    float a = 0.0f;
    float b = 0.0f;
    Tween ta = Move(a, 1.0f, 0.5f, "a").OnKill(Record("a kill"));
    Sequence seq = DOTween::Sequence();
    seq.Append(ta)
        .Append(Move(b, 1.0f, 0.5f, "b"))
        .AppendCallback(Record("call"))
        .OnComplete(Record("seq complete"))
        .OnKill(Record("seq kill"));
    Steps(10);
    seq.Kill();
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(ta.IsActive());
    // Two seconds are enough for the whole one-second timeline, so a completion or callback left
    // behind by the kill would show up in the events.
    Steps(120);
    // The contents are killed before the sequence itself. `b` had not started and has no kill
    // callback, so it leaves no trace.
    EXPECT_EQ(events, (Events{"a start", "a kill", "seq kill"}));
    EXPECT_EQ(b, 0.0f);
}

TEST_F(SequenceTest, KillCompletingRunsTheMissingCompletionsOnceInOrder) {
    float a = 0.0f;
    float b = 0.0f;
    Sequence seq = DOTween::Sequence();
    seq.Append(Move(a, 1.0f, 0.5f, "a"))
        .AppendCallback(Record("call"))
        .Append(Move(b, 2.0f, 0.5f, "b"))
        .OnComplete(Record("seq complete"))
        .OnKill(Record("seq kill"));
    Steps(10);
    // Completing plays the rest of the timeline at once and in order, including the start of `b`,
    // which had not been reached; the kill callback comes last.
    seq.Kill(true);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(events, (Events{"a start", "a complete", "call", "b start", "b complete",
                              "seq complete", "seq kill"}));
    // The handle is dead by now, so neither a second kill nor more frames may add to the seven
    // events.
    seq.Kill(true);
    Steps(120);
    EXPECT_EQ(events.size(), 7u);
}

TEST_F(SequenceTest, ElementsInsideASequenceAreControlledThroughIt) {
    float a = 0.0f;
    Tween ta = Move(a, 1.0f, 0.5f, "a");
    Sequence seq = DOTween::Sequence();
    seq.Append(ta);
    Steps(6);
    // Both calls are refused with one warning each, and the tween stays as it was. Stopping one
    // part alone would put it out of step with the sequence's timeline.
    ta.Kill();
    ta.Pause();
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "inside a sequence"), 2);
    EXPECT_TRUE(ta.IsActive());
    seq.Pause();
    // The element has no pause of its own here; it reports the state of the sequence that holds
    // it.
    EXPECT_FALSE(ta.IsPlaying());
    seq.Play();
    // No frame ran during the pause, so 6 + 24 = 30 frames complete the half second.
    Steps(24);
    EXPECT_EQ(a, 1.0f);
}

TEST_F(SequenceTest, ElementWithADestroyedLinkDropsOutWhileTheRestPlays) {
    auto thing = std::make_unique<Thing>();
    float a = 0.0f;
    float b = 0.0f;
    Sequence seq = DOTween::Sequence();
    seq.Append(Move(a, 1.0f, 0.5f, "a").SetTarget(thing.get())).Join(Move(b, 1.0f, 0.5f, "b"));
    Steps(6);
    thing.reset();
    // Read after the object is gone but before the next tick, so any later write to `a` makes the
    // comparison fail.
    const float reached = a;
    Steps(30);
    EXPECT_EQ(a, reached);
    EXPECT_EQ(b, 1.0f);
    // The dropped element gets no completion, while the joined `b` finishes on time and keeps the
    // sequence alive until then.
    EXPECT_EQ(events, (Events{"a start", "b start", "b complete"}));
}

TEST_F(SequenceTest, LinkedSequenceDiesWithItsObject) {
    auto thing = std::make_unique<Thing>();
    bool called = false;
    Sequence seq = DOTween::Sequence();
    seq.AppendInterval(1.0f).AppendCallback([&] { called = true; }).SetLink(thing.get());
    Steps(30);
    thing.reset();
    // Without the link the callback would come at 1.0 s, well within these 90 frames.
    Steps(60);
    EXPECT_FALSE(called);
    EXPECT_FALSE(seq.IsActive());
}

// ---------------------------------------------------------------------------------------------
// Time, loops, building

TEST_F(SequenceTest, UnscaledSequenceRunsAtTimeScaleZero) {
    float v = 0.0f;
    bool done = false;
    Sequence seq = DOTween::Sequence();
    seq.Append(Move(v, 1.0f, 0.5f, "v")).AppendCallback([&] { done = true; });
    // Set on the sequence alone: the tween inside was created with the default clock and still
    // follows the sequence's.
    seq.SetUpdate(true);
    Steps(30, 0.0f);
    EXPECT_EQ(v, 1.0f);
    EXPECT_TRUE(done);
}

TEST_F(SequenceTest, RestartLoopsRewindAndReplayTheContents) {
    float v = 0.0f;
    int calls = 0;
    Sequence seq = DOTween::Sequence();
    seq.Append(Move(v, 1.0f, 0.25f, "v"))
        .AppendCallback([&] { ++calls; })
        .SetLoops(3)
        .OnStepComplete(Record("loop"));
    Steps(15);
    EXPECT_NEAR(v, 0.0f, 1e-5f);  // end of the first loop: back at the start for the second
    EXPECT_EQ(calls, 1);
    Steps(8);
    // Frame 23 is 8 frames into the second loop of 15.
    EXPECT_NEAR(v, 8.0f / 15.0f, 1e-4f);
    Steps(22);
    EXPECT_EQ(calls, 3);
    // There is no rewind after the last loop, so the value rests at the end.
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(events, (Events{"v start", "v complete", "loop", "v start", "v complete", "loop",
                              "v start", "v complete", "loop"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, SequenceCannotChangeOnceItHasStarted) {
    float a = 0.0f;
    float b = 0.0f;
    Sequence seq = DOTween::Sequence();
    seq.Append(Move(a, 1.0f, 0.5f, "a"));
    Step();
    Tween late = Move(b, 1.0f, 0.5f, "b");
    // Two refusals, one for the tween and one for the wait, and the length does not change.
    seq.Append(late).AppendInterval(1.0f);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "already started"), 2);
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    // The refused tween plays on its own.
    Steps(30);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(SequenceTest, RefusedElementsAreNamed) {
    float a = 0.0f;
    Sequence seq = DOTween::Sequence();
    Sequence other = DOTween::Sequence();
    Tween t = Move(a, 1.0f, 0.5f, "a");
    // The one accepted element; every attempt below must leave both lengths as they are, 0.5 s
    // here and 0 in `other`.
    seq.Append(t);
    other.Append(t);  // already inside a sequence
    seq.Append(seq);  // itself
    // Killed while still free; once inside a sequence the kill itself would be refused.
    Tween dead = Move(a, 1.0f, 0.5f, "dead");
    dead.Kill();
    seq.Append(dead);
    seq.Append(Tween());
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "already inside a sequence"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "cannot hold itself"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "has been killed"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "handle is empty"), 1);
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    EXPECT_FLOAT_EQ(other.Duration(), 0.0f);
}

TEST_F(SequenceTest, EmptySequenceCompletesOnItsFirstTick) {
    Sequence seq = DOTween::Sequence();
    seq.OnComplete(Record("complete"));
    // With no length, the end is reached on the first tick even though nothing was ever added.
    Step();
    EXPECT_EQ(events, (Events{"complete"}));
}

TEST_F(SequenceTest, GotoBackRendersWithoutCallbacksAndForwardRunsThem) {
    float v = 0.0f;
    Sequence seq = DOTween::Sequence();
    seq.Append(Move(v, 1.0f, 0.5f, "a"))
        .AppendCallback(Record("call"))
        .Append(Move(v, 2.0f, 0.5f, "b"));
    // Works before any tick: the jump passes through `a` and the callback and stops halfway
    // through `b`, between 1 and 2.
    seq.Goto(0.75f);
    EXPECT_NEAR(v, 1.5f, 1e-5f);
    EXPECT_EQ(events, (Events{"a start", "a complete", "call", "b start"}));
    events.clear();
    seq.Goto(0.25f);
    EXPECT_NEAR(v, 0.5f, 1e-5f);
    EXPECT_TRUE(events.empty());
    seq.Goto(0.75f, true);
    // `a` had only gone back to its middle and counts as started, so it completes without a second
    // start; `b` had gone back before its beginning and starts again.
    EXPECT_EQ(events, (Events{"a complete", "call", "b start"}));  // b was rewound too
    EXPECT_NEAR(v, 1.5f, 1e-5f);
}

}  // namespace
}  // namespace tug
