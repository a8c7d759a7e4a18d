#include "engine/time/wake.h"

namespace tug {

double WakeTime::SecondsFrom(const TimeState& state, double clockNow) const {
    if (now) return 0.0;
    // Real time has gone on since the last frame; game time goes on with it at the time scale.
    const double sinceFrame = std::max(0.0, clockNow - state.realtimeSinceStartup);
    double wait = realTime - clockNow;
    if (gameTime < kNever && state.timeScale > 0.0f) {
        const double gameWait = (gameTime - state.time) / state.timeScale - sinceFrame;
        wait = std::min(wait, gameWait);
    }
    return std::max(0.0, wait);
}

double SleepWhileStill(Clock& clock, const TimeState& last,
                       const std::function<WakeTime()>& nextWake,
                       const std::function<bool(double seconds)>& waitForEvents) {
    const double start = clock.Now();
    bool waited = false;
    for (;;) {
        const double now = clock.Now();
        const double slept = waited ? now - start : 0.0;
        const double due = nextWake().SecondsFrom(last, now);
        const double wait = std::min(due, kLongestStillSleep - slept);
        // Less than a tenth of a millisecond is due now: no wait is that short.
        if (wait < 1e-4) return slept;
        waited = true;
        if (waitForEvents(wait)) return clock.Now() - start;
    }
}

}  // namespace tug
