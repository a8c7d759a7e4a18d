/*
 * Computes time as a wall-clock anchor plus the monotonic count elapsed since it, and holds the
 * process-wide clocks. The AnchoredClock constructor goes on from a saved anchor or has TakeAnchor
 * read the device clock and save a new one; UtcNow adds the elapsed count, and Now shifts that
 * into the device's zone. Clocks builds its instances on first use. The anchored clock only refers
 * to the device clock and the monotonic source, so both must outlive its use.
 */
#include "sdk/clock/tamper_resistant_clock.h"

#include <time.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/storage/data_folder.h"
#include "sdk/clock/text_file.h"

namespace tug {

std::string SystemMonotonicSource::BootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    // The id stays empty when the file cannot be opened, and the constructor then never goes on
    // from a stored anchor.
    if (in) std::getline(in, id);
    return id;
}

std::int64_t SystemMonotonicSource::SinceBootMicros() {
    timespec ts{};
    // On Linux the fallback clock does not count suspended time, so with it the derived time lags
    // by however long the machine slept.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * DateTime::kMicrosPerSecond + ts.tv_nsec / 1000;
}

AnchoredClock::AnchoredClock(DeviceClock& device, MonotonicSource& monotonic,
                             std::string anchorPath)
    : device_(device), monotonic_(monotonic), path_(std::move(anchorPath)) {
    const std::string currentBoot = monotonic_.BootId();
    const std::int64_t currentMicros = monotonic_.SinceBootMicros();

    const auto text = path_.empty() ? std::nullopt : TextFile::Read(path_);
    if (text) {
        try {
            const auto json = nlohmann::json::parse(*text);
            const auto wall = DateTime::ParseIso(json.at("wallUtc").get<std::string>());
            if (!wall) throw std::runtime_error("\"wallUtc\" is not a date and time");
            const std::string boot = json.at("bootId").get<std::string>();
            const std::int64_t micros = json.at("sinceBootMicros").get<std::int64_t>();
            // Counts can be subtracted only within one boot, and two empty ids would prove
            // nothing. With a stored count of 5,000,000 and a current one of 65,000,000, UtcNow
            // starts 60 seconds after the stored wall time.
            if (!boot.empty() && boot == currentBoot && micros <= currentMicros) {
                anchorUtc_ = *wall;
                bootId_ = boot;
                anchorMicros_ = micros;
                return;
            }
        } catch (const std::exception& e) {
            // Must happen before TakeAnchor, which writes to the same path. An anchor from another
            // boot does not come here: it is replaced without an error.
            const std::string aside = TextFile::SetAside(path_);
            Log::Errorf("Clock anchor {} is unreadable ({}); a new anchor is taken{}", path_,
                        e.what(), aside.empty() ? "" : ", the old file is kept as " + aside);
        }
    }
    TakeAnchor();
}

void AnchoredClock::TakeAnchor() {
    anchoredNow_ = true;
    anchorUtc_ = device_.UtcNow();
    bootId_ = monotonic_.BootId();
    anchorMicros_ = monotonic_.SinceBootMicros();
    const nlohmann::json json = {{"wallUtc", anchorUtc_.ToIsoString()},
                                 {"bootId", bootId_},
                                 {"sinceBootMicros", anchorMicros_}};
    std::string error;
    if (path_.empty()) return;  // no data folder: the anchor lasts for this run only
    if (!TextFile::WriteAtomically(path_, json.dump(2) + "\n", &error)) {
        Log::Errorf("Clock anchor could not be saved: {}", error);
    }
}

DateTime AnchoredClock::UtcNow() {
    return anchorUtc_.AddMicros(monotonic_.SinceBootMicros() - anchorMicros_);
}

DateTime AnchoredClock::Now() {
    // The offset is UTC minus local, hence the sign: at UTC+2 it is -7200, so 7200 seconds are
    // added.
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
        if (!s.monotonic) s.monotonic = std::make_unique<SystemMonotonicSource>();
        s.tamperResistant = std::make_unique<AnchoredClock>(device(), *s.monotonic,
                                                            DataFolder::Join(kAnchorFileName));
    }
    return *s.tamperResistant;
}

// The monotonic source stays in place and serves the next AnchoredClock. References obtained
// earlier from device() or tamperResistant() must not be used after this call, since the objects
// behind them are replaced.
void Clocks::Install(std::unique_ptr<DeviceClock> device,
                     std::unique_ptr<TamperResistantClock> tamperResistant) {
    auto& s = State();
    // The anchored clock reads the device clock: drop it before the clock it refers to.
    s.tamperResistant = std::move(tamperResistant);
    s.device = std::move(device);
}

}  // namespace tug
