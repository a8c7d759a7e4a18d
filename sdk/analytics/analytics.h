#pragma once
// The analytics, attribution and social services the game reports to, and their stand-ins.
//
//   Analytics::service().LogEvent("level_start", {{"level", 3}});
//   Attribution::service().SendEvent("af_inters_displayed");
//   Attribution::service().LogAdRevenue(record);
//   if (!Social::service().IsInitialized()) Social::service().Init(onInit);
//
// The stand-ins (RecordingAnalytics, RecordingAttribution, SimulatedSocial) keep every event
// in memory for tests, write analytics and attribution events to the trace (kinds "analytics"
// and "attribution", members "event" and "params"), and append every event as one JSON line to
// "analytics.jsonl" in the data folder. No call blocks or throws: a refused event (bad name, a
// scripted failure) is dropped with one error line, and a file that cannot be written logs one
// error and is then left alone.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sdk/dispatcher/service_callbacks.h"

namespace tug {

class JsonLinesWriter;

/// A named event parameter: text, a whole number or a floating-point number.
struct AnalyticsParameter {
    using Value = std::variant<std::string, long long, double>;

    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParameter(std::string n, std::string_view v)
        : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParameter(std::string n, int v)
        : name(std::move(n)), value(static_cast<long long>(v)) {}
    AnalyticsParameter(std::string n, long v)
        : name(std::move(n)), value(static_cast<long long>(v)) {}
    AnalyticsParameter(std::string n, long long v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}

    std::string name;
    Value value;

    bool isString() const { return std::holds_alternative<std::string>(value); }
    bool isLong() const { return std::holds_alternative<long long>(value); }
    bool isDouble() const { return std::holds_alternative<double>(value); }
    bool operator==(const AnalyticsParameter&) const = default;
};

/// The analytics service: named events with typed parameters, in the order given.
class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual void LogEvent(std::string_view name,
                          std::vector<AnalyticsParameter> parameters = {}) = 0;
    void LogEvent(std::string_view name, AnalyticsParameter parameter) {
        LogEvent(name, std::vector<AnalyticsParameter>{std::move(parameter)});
    }
};

/// Which kind of SDK served an ad, in the attribution service's own identifiers.
enum class MediationNetwork { Custom, MediationSdk, AdNetworkSdk };
/// "custom", "mediation_sdk", "ad_network_sdk".
const char* MediationNetworkName(MediationNetwork network);

/// One ad-revenue record.
struct AdRevenue {
    std::string monetizationNetwork;
    MediationNetwork mediationNetwork = MediationNetwork::Custom;
    std::string currency = "USD";
    double revenue = 0.0;
    /// Text pairs, in order.
    std::vector<std::pair<std::string, std::string>> additionalParameters;
};

/// The attribution service: bare in-app events (with optional text values) and ad revenue.
class AttributionService {
  public:
    virtual ~AttributionService() = default;
    virtual void SendEvent(std::string_view name,
                           std::vector<std::pair<std::string, std::string>> values = {}) = 0;
    virtual void LogAdRevenue(const AdRevenue& revenue) = 0;
};

/// The social SDK, of which the game uses only initialisation and the app-activation signal.
class SocialService {
  public:
    virtual ~SocialService() = default;
    virtual bool IsInitialized() const = 0;
    /// Starts initialisation; `onInitComplete` runs on a later frame whatever the outcome (read
    /// IsInitialized in it). `onVisibilityChanged(shown)` runs whenever the SDK covers the game
    /// (false) or hands it back (true).
    virtual void Init(std::function<void()> onInitComplete,
                      std::function<void(bool shown)> onVisibilityChanged = {}) = 0;
    /// Reports that the app was activated; logs an error when not initialised.
    virtual void ActivateApp() = 0;
};

/// What the stand-ins recorded.
struct RecordedEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;

    /// The parameter of that name, or nullptr.
    const AnalyticsParameter* Find(std::string_view parameter) const;
};

/// The recording stand-ins keep at least this many of their latest events in memory, and never
/// twice as many, so a long session stays flat; the JSON-lines file keeps them all.
inline constexpr std::size_t kKeptRecordedEvents = 1000;

/// Appends JSON lines to a file, opened on the first line. A failure to open or write logs one
/// error (naming the file) and turns the writer off; the caller never sees it.
class JsonLinesWriter {
  public:
    /// `path` empty: "analytics.jsonl" in the data folder, resolved on the first line.
    explicit JsonLinesWriter(std::string path = {});
    ~JsonLinesWriter();
    JsonLinesWriter(const JsonLinesWriter&) = delete;
    JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;

    static constexpr const char* kFileName = "analytics.jsonl";

    /// Writes `line` (one JSON text without a line break) and a line break, and flushes.
    void Append(const std::string& line);
    /// The file written to (empty until resolved).
    const std::string& path() const { return path_; }
    bool failed() const { return failed_; }

  private:
    bool Open();
    std::string path_;
    bool explicitPath_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

class RecordingAnalytics final : public AnalyticsService {
  public:
    /// `log` null: no file is written.
    explicit RecordingAnalytics(std::shared_ptr<JsonLinesWriter> log = {});
    using AnalyticsService::LogEvent;
    void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters = {}) override;

    /// The latest events (see kKeptRecordedEvents), oldest first.
    const std::vector<RecordedEvent>& events() const { return events_; }
    /// Events of that name among them.
    int Count(std::string_view name) const;
    void Clear() { events_.clear(); }
    /// The next `count` events are refused with an error line.
    void FailNext(int count = 1) { failNext_ += count; }

  private:
    std::shared_ptr<JsonLinesWriter> log_;
    std::vector<RecordedEvent> events_;
    int failNext_ = 0;
};

class RecordingAttribution final : public AttributionService {
  public:
    explicit RecordingAttribution(std::shared_ptr<JsonLinesWriter> log = {});
    void SendEvent(std::string_view name,
                   std::vector<std::pair<std::string, std::string>> values = {}) override;
    using AttributionService::SendEvent;
    void LogAdRevenue(const AdRevenue& revenue) override;

    /// The latest in-app events (see kKeptRecordedEvents), with their values as text parameters.
    const std::vector<RecordedEvent>& events() const { return events_; }
    const std::vector<AdRevenue>& revenues() const { return revenues_; }
    int Count(std::string_view name) const;
    /// Event names in order (handy for comparing sequences).
    std::vector<std::string> names() const;
    void Clear() {
        events_.clear();
        revenues_.clear();
    }
    void FailNext(int count = 1) { failNext_ += count; }

  private:
    std::shared_ptr<JsonLinesWriter> log_;
    std::vector<RecordedEvent> events_;
    std::vector<AdRevenue> revenues_;
    int failNext_ = 0;
};

class SimulatedSocial final : public SocialService {
  public:
    struct Settings {
        /// Seconds from Init to its completion.
        double initSeconds = 0.5;
    };
    explicit SimulatedSocial(std::shared_ptr<JsonLinesWriter> log = {});
    SimulatedSocial(Settings settings, std::shared_ptr<JsonLinesWriter> log);

    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitComplete,
              std::function<void(bool shown)> onVisibilityChanged = {}) override;
    void ActivateApp() override;

    // ---- simulation ----
    /// The next initialisation completes without initialising.
    void FailNextInit() { failNextInit_ = true; }
    /// The SDK covers the game (false) or hands it back (true): runs the visibility callbacks on
    /// the next frame.
    void SetGameShown(bool shown);
    int activations() const { return activations_; }
    int initCalls() const { return initCalls_; }
    Settings& settings() { return settings_; }

  private:
    Settings settings_;
    std::shared_ptr<JsonLinesWriter> log_;
    ServiceCallbacks callbacks_;
    bool initialized_ = false;
    bool initializing_ = false;
    bool failNextInit_ = false;
    std::vector<std::function<void()>> waiting_;
    std::vector<std::function<void(bool)>> visibility_;
    int activations_ = 0;
    int initCalls_ = 0;
};

/// The name rule of analytics events and parameters: 1 to 40 letters, digits and underscores,
/// starting with a letter. Returns the problem, or nullopt when `name` is fine.
std::optional<std::string> CheckAnalyticsName(std::string_view name);

// The process's services: the stand-ins writing to one shared "analytics.jsonl", unless others
// were installed. Install returns the one installed before (null when none was).
namespace Analytics {
AnalyticsService& service();
std::unique_ptr<AnalyticsService> Install(std::unique_ptr<AnalyticsService> service);
/// The stand-in when it is the installed service, else nullptr.
RecordingAnalytics* recording();
/// Registers the script services "analytics", "attribution" and "social" (see docs/services.md).
void RegisterScriptCommands();
/// The writer the default stand-ins share.
std::shared_ptr<JsonLinesWriter> SharedLog();
}  // namespace Analytics

namespace Attribution {
AttributionService& service();
std::unique_ptr<AttributionService> Install(std::unique_ptr<AttributionService> service);
RecordingAttribution* recording();
}  // namespace Attribution

namespace Social {
SocialService& service();
std::unique_ptr<SocialService> Install(std::unique_ptr<SocialService> service);
SimulatedSocial* simulated();
}  // namespace Social

}  // namespace tug
