#pragma once
// The device's own wall clock, which the player can set to anything.
#include <cstdint>

#include "sdk/clock/date_time.h"

namespace tug {

class DeviceClock {
  public:
    virtual ~DeviceClock() = default;
    /// The device's current UTC time.
    virtual DateTime UtcNow() = 0;
    /// The device's current local time (its UTC time moved into its time zone).
    virtual DateTime LocalNow() = 0;
    /// Seconds to add to a local time to get the UTC time (-7200 at UTC+2).
    double UtcOffsetSeconds() { return UtcNow().SecondsSince(LocalNow()); }
};

/// The operating system's clock and time zone.
class SystemDeviceClock final : public DeviceClock {
  public:
    DateTime UtcNow() override;
    DateTime LocalNow() override;
};

/// A clock the test sets by hand: a UTC time and a zone, moved on only by Advance / SetUtc.
class ManualDeviceClock final : public DeviceClock {
  public:
    explicit ManualDeviceClock(DateTime utc = DateTime::FromCivil(2024, 1, 1),
                               int zoneOffsetSeconds = 0)
        : utc_(utc), zoneOffsetSeconds_(zoneOffsetSeconds) {}
    DateTime UtcNow() override { return utc_; }
    DateTime LocalNow() override { return utc_.AddSeconds(zoneOffsetSeconds_); }

    void SetUtc(DateTime utc) { utc_ = utc; }
    /// Sets the clock so that the local time reads `local`.
    void SetLocal(DateTime local) { utc_ = local.AddSeconds(-zoneOffsetSeconds_); }
    /// Local time minus UTC time, in seconds (+7200 at UTC+2).
    void SetZoneOffset(int seconds) { zoneOffsetSeconds_ = seconds; }
    void Advance(double seconds) { utc_ = utc_.AddSeconds(seconds); }

  private:
    DateTime utc_;
    int zoneOffsetSeconds_;
};

}  // namespace tug
