/*
 * Tells the time by adding the monotonic count elapsed since an anchor to the wall-clock time
 * stored in it, so changing the device clock after anchoring does not move UTC. The constructor
 * resumes the saved anchor when it belongs to the current boot, and otherwise takes and saves a
 * new one. Clocks holds the process-wide instances, built on first use or installed by the caller.
 */
#include "sdk/clock/tamper_resistant_clock.h"

#include <time.h>

#include <fstream>
#include <optional>

#include "engine/log/log.h"
#include "engine/storage/data_file.h"
#include "engine/storage/data_folder.h"
#include "sdk/clock/clock_anchor.h"
#include "sdk/clock/text_file.h"

namespace tug {

// Returns an empty string when the file cannot be read; the constructor never resumes an anchor
// with an empty id.
std::string SystemMonotonicSource::BootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    if (in) std::getline(in, id);
    return id;
}

std::int64_t SystemMonotonicSource::SinceBootMicros() {
    timespec ts{};
    // CLOCK_BOOTTIME also counts time spent suspended; on Linux the CLOCK_MONOTONIC fallback does
    // not, so there the clock would lag by each sleep.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * DateTime::kMicrosPerSecond + ts.tv_nsec / 1000;
}

namespace {

/// The stored anchor; nullopt with `error` empty when there is none, or with the reason.
std::optional<ClockAnchor> ReadAnchor(const std::string& path, std::string& error) {
    const DataFileRead read = ReadDataFile(path);
    if (read.notFound) return std::nullopt;
    if (!read) {
        error = read.error;
        return std::nullopt;
    }
    ClockAnchorParse parsed = ParseClockAnchor(read.bytes, path);
    error = std::move(parsed.error);
    return std::move(parsed.anchor);
}

}  // namespace

AnchoredClock::AnchoredClock(DeviceClock& device, MonotonicSource& monotonic,
                             std::string anchorPath)
    : device_(device), monotonic_(monotonic), path_(std::move(anchorPath)) {
    const std::string currentBoot = monotonic_.BootId();
    const std::int64_t currentMicros = monotonic_.SinceBootMicros();

    if (!path_.empty()) {
        std::string error;
        const auto anchor = ReadAnchor(path_, error);
        // An anchor of this boot goes on; one of another boot is simply replaced.
        if (anchor && !anchor->bootId.empty() && anchor->bootId == currentBoot &&
            anchor->sinceBootMicros <= currentMicros) {
            anchorUtc_ = anchor->wallUtc;
            bootId_ = anchor->bootId;
            anchorMicros_ = anchor->sinceBootMicros;
            return;
        }
        if (!error.empty()) {
            std::string keepError;
            // Must come before TakeAnchor, which writes to the same path and would replace the
            // unreadable file.
            const std::string aside = TextFile::SetAside(path_, &keepError);
            Log::Errorf(
                "Clock anchor not used: {}; a new anchor is taken{}", error,
                aside.empty() ? " (" + keepError + ")" : ", the old file is kept as " + aside);
        }
    }
    TakeAnchor();
}

void AnchoredClock::TakeAnchor() {
    anchoredNow_ = true;
    anchorUtc_ = device_.UtcNow();
    bootId_ = monotonic_.BootId();
    anchorMicros_ = monotonic_.SinceBootMicros();
    if (path_.empty()) return;  // no data folder: the anchor lasts for this run only
    const std::string text = SerializeClockAnchor({anchorUtc_, bootId_, anchorMicros_});
    std::string error;
    // A failed save is only logged: the anchor in memory still serves this run.
    if (!TextFile::WriteAtomically(path_, text, &error)) {
        Log::Errorf("Clock anchor could not be saved: {}", error);
    }
}

DateTime AnchoredClock::UtcNow() {
    // With an anchor count of 5,000,000 and a current count of 8,000,000, the result is the anchor
    // time plus 3 seconds.
    return anchorUtc_.AddMicros(monotonic_.SinceBootMicros() - anchorMicros_);
}

DateTime AnchoredClock::Now() {
    // The offset is UTC minus local, hence the sign: at UTC+2 it is -7200, and 7200 seconds are
    // added. The zone still comes from the device.
    return UtcNow().AddSeconds(-device_.UtcOffsetSeconds());
}

}  // namespace tug

namespace tug {
namespace {

struct ClockState {
    std::unique_ptr<DeviceClock> device;
    std::unique_ptr<TamperResistantClock> tamperResistant;
    std::unique_ptr<MonotonicSource> monotonic;
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

DeviceClock& Clocks::device() {
    auto& s = State();
    if (!s.device) s.device = std::make_unique<SystemDeviceClock>();
    return *s.device;
}

TamperResistantClock& Clocks::tamperResistant() {
    auto& s = State();
    if (!s.tamperResistant) {
        // Kept in the state because AnchoredClock holds only a reference to it.
        if (!s.monotonic) s.monotonic = std::make_unique<SystemMonotonicSource>();
        s.tamperResistant = std::make_unique<AnchoredClock>(device(), *s.monotonic,
                                                            DataFolder::Join(kAnchorFileName));
    }
    return *s.tamperResistant;
}

// A null argument empties its slot, so the next accessor call builds the default. References
// obtained earlier to the replaced clocks become invalid.
void Clocks::Install(std::unique_ptr<DeviceClock> device,
                     std::unique_ptr<TamperResistantClock> tamperResistant) {
    auto& s = State();
    // The anchored clock reads the device clock: drop it before the clock it refers to.
    s.tamperResistant = std::move(tamperResistant);
    s.device = std::move(device);
}

}  // namespace tug
