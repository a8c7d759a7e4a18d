#pragma once
// WakeTime: when a frame loop must run its next frame. Each part of the engine adds what it
// waits for: "at once" while something moves or animates, or the game or real time of its next
// timer. A window loop that hears neither sleeps until input arrives instead of drawing the same
// picture again.
#include <algorithm>
#include <functional>
#include <limits>

#include "engine/time/time.h"

namespace tug {

struct WakeTime {
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    bool now = false;          ///< something moves: the next frame is due at once
    const char* why = "";      ///< what moves (the first one found), for a diagnostic line
    double gameTime = kNever;  ///< on TimeState::time (stands still while timeScale is 0)
    double realTime = kNever;  ///< on TimeState::realtimeSinceStartup, the clock's own seconds

    void Now(const char* what) {
        if (!now) why = what;
        now = true;
    }
    void AtGame(double t) { gameTime = std::min(gameTime, t); }
    void AtReal(double t) { realTime = std::min(realTime, t); }

    /// Seconds of real time from `state` (the last frame's) until the frame is due: 0 when due
    /// now, kNever when only input can wake the loop. `clockNow` is the clock's reading now.
    double SecondsFrom(const TimeState& state, double clockNow) const;
};

/// The longest a still loop sleeps without input: a frame at least this often keeps anything
/// that looks at the world without a timer (the network's state, say) no later than this.
inline constexpr double kLongestStillSleep = 1.0;

/// Sleeps through still frames after the frame of `last`: asks `nextWake` what is due and, while
/// nothing is due at once, `waitForEvents(seconds)` (true when input or a window event came).
/// Returns after an event, when the next timer is due or after kLongestStillSleep, with the
/// seconds of `clock` slept (0 when the next frame was due at once).
double SleepWhileStill(Clock& clock, const TimeState& last,
                       const std::function<WakeTime()>& nextWake,
                       const std::function<bool(double seconds)>& waitForEvents);

}  // namespace tug
