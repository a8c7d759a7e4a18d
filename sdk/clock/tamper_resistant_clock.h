#pragma once
// A clock the player cannot move by setting the device's date.
//
// The trusted time is an anchor (a wall-clock reading taken once) plus the time a monotonic clock
// has counted since. The anchor is kept in a small JSON file in the data folder together with the
// boot it was taken in; as long as the machine has not restarted, every start of the game goes on
// from the same anchor, so changes of the wall clock in between do not move the trusted time.
// After a restart the monotonic count starts again from zero and a new anchor is taken.
#include <cstdint>
#include <memory>
#include <string>

#include "sdk/clock/date_time.h"
#include "sdk/clock/device_clock.h"

namespace tug {

/// A count of time that only moves forward within one boot of the machine.
class MonotonicSource {
  public:
    virtual ~MonotonicSource() = default;
    /// Identifies the current boot; empty when the system does not say.
    virtual std::string BootId() = 0;
    /// Microseconds since the boot, suspended time included.
    virtual std::int64_t SinceBootMicros() = 0;
};

/// CLOCK_BOOTTIME and the kernel's boot identifier.
class SystemMonotonicSource final : public MonotonicSource {
  public:
    std::string BootId() override;
    std::int64_t SinceBootMicros() override;
};

/// Set by hand in tests.
class ManualMonotonicSource final : public MonotonicSource {
  public:
    explicit ManualMonotonicSource(std::string bootId = "boot-1", std::int64_t micros = 0)
        : bootId_(std::move(bootId)), micros_(micros) {}
    std::string BootId() override { return bootId_; }
    std::int64_t SinceBootMicros() override { return micros_; }
    void Advance(double seconds) {
        micros_ += static_cast<std::int64_t>(seconds * DateTime::kMicrosPerSecond);
    }
    /// A restart: a new boot identifier and the count back at `micros`.
    void Reboot(std::string bootId, std::int64_t micros = 0) {
        bootId_ = std::move(bootId);
        micros_ = micros;
    }

  private:
    std::string bootId_;
    std::int64_t micros_;
};

/// The time source the game trusts for time-based rewards and checks.
class TamperResistantClock {
  public:
    virtual ~TamperResistantClock() = default;
    /// Trusted local time: the trusted UTC time in the device's current time zone.
    virtual DateTime Now() = 0;
    /// Trusted UTC time.
    virtual DateTime UtcNow() = 0;
};

/// A fixed trusted time for tests, moved by hand.
class ManualTamperResistantClock final : public TamperResistantClock {
  public:
    explicit ManualTamperResistantClock(DateTime local = DateTime::FromCivil(2024, 1, 1),
                                        int zoneOffsetSeconds = 0)
        : local_(local), zoneOffsetSeconds_(zoneOffsetSeconds) {}
    DateTime Now() override { return local_; }
    DateTime UtcNow() override { return local_.AddSeconds(-zoneOffsetSeconds_); }
    void SetNow(DateTime local) { local_ = local; }
    void Advance(double seconds) { local_ = local_.AddSeconds(seconds); }

  private:
    DateTime local_;
    int zoneOffsetSeconds_;
};

/// The anchored clock described at the top of this file.
class AnchoredClock final : public TamperResistantClock {
  public:
    /// Reads the anchor at `anchorPath` (a file in the data folder), or takes and writes a new one
    /// when there is none, it is from another boot, or it cannot be read (then one error is
    /// logged and the unreadable entry is kept aside with KeepAside: "<anchorPath>.bad", ...).
    /// Only a regular file of a sane size is read (ReadDataFile). An empty path keeps the
    /// anchor for this run only.
    AnchoredClock(DeviceClock& device, MonotonicSource& monotonic, std::string anchorPath);

    DateTime Now() override;
    DateTime UtcNow() override;

    /// True when this start took a new anchor rather than going on from a stored one.
    bool anchoredNow() const { return anchoredNow_; }
    DateTime anchorUtc() const { return anchorUtc_; }

  private:
    void TakeAnchor();

    DeviceClock& device_;
    MonotonicSource& monotonic_;
    std::string path_;
    DateTime anchorUtc_;
    std::string bootId_;
    std::int64_t anchorMicros_ = 0;
    bool anchoredNow_ = false;
};

/// The process's clocks: the system's device clock and the anchored tamper-resistant clock with
/// its anchor in "clock_anchor.json" in the data folder, unless others were installed.
class Clocks {
  public:
    static constexpr const char* kAnchorFileName = "clock_anchor.json";
    static DeviceClock& device();
    static TamperResistantClock& tamperResistant();
    /// Uses these from now on; nullptr puts back the system ones (created on next use).
    static void Install(std::unique_ptr<DeviceClock> device,
                        std::unique_ptr<TamperResistantClock> tamperResistant);
};

}  // namespace tug
