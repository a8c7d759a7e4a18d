#pragma once
// The remote-configuration service, and its stand-in.
//
//   auto& config = RemoteConfig::service();
//   config.SetDefaultsAsync({{"inter_ad_on_off", false}, {"inter_ad_capping_time", 12}});
//   config.FetchAsync(0.0, [&](const FetchResult& r) {
//       if (config.info().lastFetchStatus == LastFetchStatus::Success) config.ActivateAsync();
//       int capping = static_cast<int>(config.GetValue("inter_ad_capping_time").DoubleValue());
//   });
//
// Values. The in-app defaults and the fetched values are kept with their type (whole number,
// floating-point number, boolean, text). A read takes the active fetched value of the key, else
// its in-app default, else the static value (source StaticValue: 0, false, ""). A read as
// another type converts where the text or number allows it and otherwise gives that type's
// default, keeping the value's source:
//   - as a double: numbers; text holding a number ("12.9"). Anything else reads 0.
//   - as a long: whole numbers; floating-point numbers cut toward zero (12.9 reads 12); text
//     holding a number, cut the same way. Anything else, or a value beyond the long range,
//     reads 0.
//   - as a boolean: booleans; the texts "true" and "false" in any case. Anything else (numbers
//     included) reads false.
//   - as a string: text as it is; numbers and booleans written out ("12", "12.9", "true").
//
// Fetching. A fetch asks the server unless the values fetched last are younger than the cache
// expiration given; an ask within the throttle interval of the previous ask is throttled
// (failure, reason Throttled, with the time the throttling ends). Fetched values become active
// only on ActivateAsync. Every completion runs on a later frame through the dispatcher.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sdk/clock/date_time.h"
#include "sdk/dispatcher/service_callbacks.h"

namespace tug {

class DeviceClock;
class HttpClient;

/// The answer of the dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
/// "Available", "UnavailableDisabled", ...
const char* DependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name);

enum class LastFetchStatus { Success, Failure, Pending, NoFetchYet };
enum class FetchFailureReason { Invalid, Throttled, Error };
enum class ValueSource { StaticValue, DefaultValue, RemoteValue };

/// One configuration value with its source.
class ConfigValue {
  public:
    using Stored = std::variant<std::monostate, long long, double, bool, std::string>;

    /// A static value (no default, no fetched value).
    ConfigValue() = default;
    ConfigValue(int v) : stored_(static_cast<long long>(v)) {}
    ConfigValue(long v) : stored_(static_cast<long long>(v)) {}
    ConfigValue(long long v) : stored_(v) {}
    ConfigValue(double v) : stored_(v) {}
    ConfigValue(bool v) : stored_(v) {}
    ConfigValue(const char* v) : stored_(std::string(v)) {}
    ConfigValue(std::string v) : stored_(std::move(v)) {}

    double DoubleValue() const;
    long long LongValue() const;
    bool BooleanValue() const;
    std::string StringValue() const;
    ValueSource source() const { return source_; }
    const Stored& stored() const { return stored_; }

    ConfigValue WithSource(ValueSource source) const {
        ConfigValue copy = *this;
        copy.source_ = source;
        return copy;
    }
    bool operator==(const ConfigValue&) const = default;

  private:
    Stored stored_;
    ValueSource source_ = ValueSource::StaticValue;
};

using ConfigDefaults = std::vector<std::pair<std::string, ConfigValue>>;

struct FetchInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
    /// Invalid unless the last fetch failed.
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    /// UTC time of the last successful fetch (DateTime::MinValue() before the first).
    DateTime fetchTime;
    /// UTC time at which the current throttling ends (MinValue() when none applies).
    DateTime throttledEndTime;
};

/// How a fetch's work ended, tested in this order by callers: canceled, faulted, completed.
struct FetchResult {
    enum class State { Completed, Faulted, Canceled };
    State state = State::Completed;
    /// What went wrong, when faulted.
    std::string error;

    bool isCanceled() const { return state == State::Canceled; }
    bool isFaulted() const { return state == State::Faulted; }
    bool isCompletedSuccessfully() const { return state == State::Completed; }
};

class RemoteConfigService {
  public:
    virtual ~RemoteConfigService() = default;

    /// Replaces the in-app defaults (a later pair wins over an earlier one of the same key).
    /// They apply at once; `done` runs on a later frame.
    virtual void SetDefaultsAsync(ConfigDefaults defaults, std::function<void()> done = {}) = 0;
    /// Fetches, using values fetched within `cacheExpirationSeconds` instead of asking the
    /// server (0: always ask). `done` runs on a later frame; info() says how it went.
    virtual void FetchAsync(double cacheExpirationSeconds,
                            std::function<void(const FetchResult&)> done = {}) = 0;
    /// Makes the last fetched values the active ones, at once; `done(changed)` runs on a later
    /// frame (false when there was nothing new to activate).
    virtual void ActivateAsync(std::function<void(bool changed)> done = {}) = 0;
    virtual FetchInfo info() const = 0;
    virtual ConfigValue GetValue(std::string_view key) const = 0;
    /// Every key with a default or an active fetched value, sorted.
    virtual std::vector<std::string> Keys() const = 0;

    /// Checks that the service can run on this device; `done` runs on a later frame.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
};

class SimulatedRemoteConfig final : public RemoteConfigService {
  public:
    struct Settings {
        /// The server's document: an http or https URL, "file://PATH", or a file path. Empty:
        /// there is no server and every fetch fails after failureSeconds.
        std::string source;
        /// Seconds between two asks of the server below which the second is throttled.
        double throttleIntervalSeconds = 60.0;
        /// Seconds a fetch from a file takes.
        double fileSeconds = 0.3;
        /// Seconds until a fetch fails when there is no server or no network.
        double failureSeconds = 1.0;
        /// Bound on an HTTP fetch, in seconds.
        double httpTimeoutSeconds = 10.0;
        /// Seconds a dependency check takes.
        double dependencySeconds = 0.1;
        /// Gives fetch and throttle times; null: the system clock.
        DeviceClock* wallClock = nullptr;
    };
    enum class ScriptedFailure { None, Error, Throttle, Cancel };

    SimulatedRemoteConfig() : SimulatedRemoteConfig(Settings{}) {}
    explicit SimulatedRemoteConfig(Settings settings);
    ~SimulatedRemoteConfig() override;

    void SetDefaultsAsync(ConfigDefaults defaults, std::function<void()> done = {}) override;
    void FetchAsync(double cacheExpirationSeconds,
                    std::function<void(const FetchResult&)> done = {}) override;
    void ActivateAsync(std::function<void(bool changed)> done = {}) override;
    FetchInfo info() const override { return info_; }
    ConfigValue GetValue(std::string_view key) const override;
    std::vector<std::string> Keys() const override;
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;

    // ---- simulation ----
    Settings& settings() { return settings_; }
    void SetSource(std::string source) { settings_.source = std::move(source); }
    /// The next fetch that would ask the server fails this way instead.
    void FailNextFetch(ScriptedFailure failure) { scriptedFailure_ = failure; }
    /// Asks of the server are throttled for `seconds` from now.
    void ThrottleFor(double seconds);
    /// The next `count` dependency checks answer `status`.
    void AnswerDependencies(DependencyStatus status, int count);
    /// Sets a server value on top of the document (applied by later fetches).
    void SetServerValue(std::string key, ConfigValue value);
    /// Waits up to `maxMilliseconds` for network activity of a fetch under way (for tests).
    void WaitForTransfer(int maxMilliseconds);
    bool fetching() const { return fetching_; }
    int serverFetches() const { return serverFetches_; }

  private:
    void AskServer();
    void FinishFetch(FetchResult result, LastFetchStatus status, FetchFailureReason reason,
                     std::optional<std::vector<std::pair<std::string, ConfigValue>>> values);
    void RunWaiting(const FetchResult& result);
    void PollTransfer();
    DateTime WallNow() const;
    bool Offline() const;

    Settings settings_;
    std::unique_ptr<DeviceClock> ownWallClock_;
    std::unique_ptr<HttpClient> http_;
    ServiceCallbacks callbacks_;
    FetchInfo info_;
    std::vector<std::pair<std::string, ConfigValue>> defaults_;
    std::vector<std::pair<std::string, ConfigValue>> active_;
    std::optional<std::vector<std::pair<std::string, ConfigValue>>> fetched_;
    bool fetchedActivated_ = false;
    std::optional<double> fetchedAt_;    // dispatcher seconds of the last successful ask
    std::optional<double> lastAskAt_;    // dispatcher seconds of the last ask of the server
    std::optional<double> throttleEnd_;  // dispatcher seconds
    std::vector<std::pair<std::string, ConfigValue>> serverOverrides_;
    ScriptedFailure scriptedFailure_ = ScriptedFailure::None;
    std::vector<DependencyStatus> dependencyAnswers_;
    std::vector<std::function<void(const FetchResult&)>> waiting_;
    bool fetching_ = false;
    int serverFetches_ = 0;
};

namespace RemoteConfig {
/// The installed service; the stand-in unless another was installed.
RemoteConfigService& service();
std::unique_ptr<RemoteConfigService> Install(std::unique_ptr<RemoteConfigService> service);
SimulatedRemoteConfig* simulated();
/// Registers the script service "remote-config" (see docs/services.md).
void RegisterScriptCommands();
}  // namespace RemoteConfig

}  // namespace tug
