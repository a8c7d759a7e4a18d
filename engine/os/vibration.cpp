/*
 * Drops empty vibration requests, brings the amplitude into range and passes the rest to the
 * implementation's Perform.
 */
#include "engine/os/vibration.h"

#include <algorithm>

#include "engine/log/trace.h"
#include "engine/time/time.h"

namespace tug {

void Vibration::Vibrate(long milliseconds, int amplitude, bool cancel) {
    if (milliseconds <= 0) return;
    // -1 is kept out of the clamp, which would turn it into 1.
    if (amplitude != -1) amplitude = std::clamp(amplitude, 1, 255);
    Trace::Emit("vibrate", {{"ms", milliseconds}});
    Perform(milliseconds, amplitude, cancel);
}

void TestVibration::Perform(long milliseconds, int amplitude, bool cancel) {
    requests_.push_back({Time::frameCount(), milliseconds, amplitude, cancel});
}

}  // namespace tug
