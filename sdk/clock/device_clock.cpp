/*
 * Turns one reading of the system clock into a UTC or a local DateTime.
 */
#include "sdk/clock/device_clock.h"

#include <chrono>
#include <ctime>

namespace tug {
namespace {

std::int64_t SystemMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

DateTime SystemDeviceClock::UtcNow() {
    return DateTime::FromUnixMicros(SystemMicros());
}

DateTime SystemDeviceClock::LocalNow() {
    // A single reading gives both the zone lookup and the result, so the fraction dropped for
    // localtime_r stays in the returned time.
    const std::int64_t micros = SystemMicros();
    const std::time_t seconds = static_cast<std::time_t>(micros / DateTime::kMicrosPerSecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    return DateTime::FromUnixMicros(micros).AddSeconds(static_cast<double>(local.tm_gmtoff));
}

}  // namespace tug
