/*
 * Records analytics, attribution and social calls in memory instead of sending them to a real
 * service. In both recorders a call first uses up any scripted failure, then passes its name check
 * if it has one, then goes to the trace, to the JSON-lines writer and last into a bounded vector.
 * The writer is held by shared pointer, so several services can append to one file, and once it
 * fails it stays off for all of them. The social service instead runs its completion and
 * visibility handlers through its callback queue, and only app activation reaches the file.
 */
#include "sdk/analytics/analytics.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/storage/data_folder.h"

namespace tug {
namespace {

using OrderedJson = nlohmann::ordered_json;

// The Json type decides the member order: the ordered type used for the file keeps the order
// given, while plain nlohmann::json used for the trace sorts by name. When two parameters share a
// name, the later value replaces the earlier one here, although the recorded event keeps both.
template <class Json>
Json ParametersJson(const std::vector<AnalyticsParameter>& parameters) {
    Json object = Json::object();
    for (const auto& p : parameters) {
        // Visiting keeps the native type, so a parameter holding the whole number 3 is written as
        // 3 and not as "3".
        std::visit([&](const auto& v) { object[p.name] = v; }, p.value);
    }
    return object;
}

// An indent of -1 gives compact output, and line breaks inside strings are escaped, so the result
// is always a single line as Append requires. The replace handler substitutes bytes that are not
// valid UTF-8, where the default handler would throw.
std::string Dump(const OrderedJson& line) {
    return line.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// The round trip also turns a NaN or infinite number into null, because JSON has no text for
// either.
nlohmann::json SafeForTrace(nlohmann::json value) {
    // A string that is not valid UTF-8 would make the trace writer fail; round-trip it through
    // a replacing dump so every string is valid.
    return nlohmann::json::parse(
        value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Gives attribution values the same shape as analytics parameters, so both share ParametersJson
// and RecordedEvent. Each value stays text, even one that looks like a number.
std::vector<AnalyticsParameter> TextParameters(
    const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<AnalyticsParameter> parameters;
    parameters.reserve(values.size());
    for (const auto& [k, v] : values) parameters.emplace_back(k, v);
    return parameters;
}

/// Drops the older half once a record holds twice the kept number, before one more is added.
template <typename T>
void KeepRecent(std::vector<T>& records) {
    if (records.size() < 2 * kKeptRecordedEvents) return;
    // With 1000 kept, a call that finds 2000 records erases the first 1000, and the caller's push
    // then makes 1001. Trimming in such large steps avoids moving the whole vector on each new
    // event. Pointers and references into the vector do not survive it.
    records.erase(records.begin(),
                  records.end() - static_cast<std::ptrdiff_t>(kKeptRecordedEvents));
}
}  // namespace

const char* MediationNetworkName(MediationNetwork network) {
    switch (network) {
        case MediationNetwork::Custom:
            return "custom";
        case MediationNetwork::MediationSdk:
            return "mediation_sdk";
        case MediationNetwork::AdNetworkSdk:
            return "ad_network_sdk";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "custom";
}

// Returns the reason as text so that callers can put it in their error line. Length is counted in
// bytes: 40 pass and 41 do not. The letter test compares ASCII ranges, so accented letters are
// refused whatever the locale.
std::optional<std::string> CheckAnalyticsName(std::string_view name) {
    if (name.empty()) return std::string("the name is empty");
    if (name.size() > 40) return "'" + std::string(name) + "' is longer than 40 characters";
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(name[0])) return "'" + std::string(name) + "' does not start with a letter";
    for (char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') {
            return "'" + std::string(name) + "' has a character other than letters, digits and _";
        }
    }
    return std::nullopt;
}

// With duplicate names the first one is returned. The pointer refers into this event's own vector,
// so it is valid only while the event stays in place.
const AnalyticsParameter* RecordedEvent::Find(std::string_view parameter) const {
    for (const auto& p : parameters) {
        if (p.name == parameter) return &p;
    }
    return nullptr;
}

// ---- JsonLinesWriter ----

JsonLinesWriter::JsonLinesWriter(std::string path)
    : path_(std::move(path)), explicitPath_(!path_.empty()) {}

JsonLinesWriter::~JsonLinesWriter() {
    if (file_ != nullptr) std::fclose(file_);
}

// Opens lazily and tries only once: after a failure failed_ makes later calls return at once,
// which keeps the log to one error line.
bool JsonLinesWriter::Open() {
    if (file_ != nullptr) return true;
    if (failed_) return false;
    if (!explicitPath_) {
        path_ = DataFolder::Join(kFileName);
        if (path_.empty()) {
            failed_ = true;
            Log::Errorf("Analytics: no data folder for {}; events are not written to a file",
                        kFileName);
            return false;
        }
        // Has to come before fopen, which can create a missing file but not a missing folder. An
        // explicit path skips this step.
        DataFolder::Ensure();
    }
    // Append mode keeps the lines already in the file from earlier runs.
    file_ = std::fopen(path_.c_str(), "a");
    if (file_ == nullptr) {
        failed_ = true;
        Log::Errorf("Analytics: cannot open {}: {}; events are not written to a file", path_,
                    std::strerror(errno));
        return false;
    }
    return true;
}

void JsonLinesWriter::Append(const std::string& line) {
    if (!Open()) return;
    // The chain stops at the first step that fails. Flushing after each line hands it to the
    // system at once, so a crash of the game loses no finished line and a full disk is noticed
    // here.
    const bool ok = std::fputs(line.c_str(), file_) >= 0 && std::fputc('\n', file_) != EOF &&
                    std::fflush(file_) == 0;
    if (!ok) {
        // Saved first because fclose may overwrite errno before the message is built.
        const int err = errno;
        failed_ = true;
        std::fclose(file_);
        // Cleared so that the destructor does not close the same file a second time.
        file_ = nullptr;
        Log::Errorf("Analytics: cannot write {}: {}; events are no longer written to a file", path_,
                    std::strerror(err));
    }
}

// ---- RecordingAnalytics ----

RecordingAnalytics::RecordingAnalytics(std::shared_ptr<JsonLinesWriter> log)
    : log_(std::move(log)) {}

void RecordingAnalytics::LogEvent(std::string_view name,
                                  std::vector<AnalyticsParameter> parameters) {
    // The scripted failure is taken before the name check, so an event with a bad name uses one up
    // as well.
    if (failNext_ > 0) {
        --failNext_;
        Log::Errorf("Analytics: event {} failed: the service refused it", name);
        return;
    }
    if (auto problem = CheckAnalyticsName(name)) {
        Log::Errorf("Analytics: event not logged: {}", *problem);
        return;
    }
    // All parameters are checked before anything is written, so one bad name leaves no part of the
    // event in the trace, the file or memory.
    for (const auto& p : parameters) {
        if (auto problem = CheckAnalyticsName(p.name)) {
            Log::Errorf("Analytics: event {} not logged: parameter {}", name, *problem);
            return;
        }
    }
    if (Trace::enabled()) {
        Trace::Emit("analytics",
                    SafeForTrace({{"event", std::string(name)},
                                  {"params", ParametersJson<nlohmann::json>(parameters)}}));
    }
    if (log_) {
        OrderedJson line = {{"service", "analytics"},
                            {"event", std::string(name)},
                            {"params", ParametersJson<OrderedJson>(parameters)}};
        log_->Append(Dump(line));
    }
    KeepRecent(events_);
    // The move comes last because the trace and file steps above still read the parameters.
    events_.push_back({std::string(name), std::move(parameters)});
}

// Counts exact matches among the kept events only, so the result can drop after KeepRecent trims.
int RecordingAnalytics::Count(std::string_view name) const {
    int n = 0;
    for (const auto& e : events_) n += e.name == name ? 1 : 0;
    return n;
}

// ---- RecordingAttribution ----

RecordingAttribution::RecordingAttribution(std::shared_ptr<JsonLinesWriter> log)
    : log_(std::move(log)) {}

// Unlike LogEvent, this refuses only an empty name; length and characters are not checked, nor are
// the names of the values.
void RecordingAttribution::SendEvent(std::string_view name,
                                     std::vector<std::pair<std::string, std::string>> values) {
    if (failNext_ > 0) {
        --failNext_;
        Log::Errorf("Attribution: event {} failed: the service refused it", name);
        return;
    }
    if (name.empty()) {
        Log::Error("Attribution: event not sent: the name is empty");
        return;
    }
    auto parameters = TextParameters(values);
    if (Trace::enabled()) {
        Trace::Emit("attribution",
                    SafeForTrace({{"event", std::string(name)},
                                  {"params", ParametersJson<nlohmann::json>(parameters)}}));
    }
    if (log_) {
        OrderedJson line = {{"service", "attribution"},
                            {"event", std::string(name)},
                            {"params", ParametersJson<OrderedJson>(parameters)}};
        log_->Append(Dump(line));
    }
    KeepRecent(events_);
    events_.push_back({std::string(name), std::move(parameters)});
}

// Draws on the same failure count as SendEvent. Records go to revenues_ and not to events_, so
// Count and names do not see them, although the trace and file lines carry the event name
// "ad_revenue".
void RecordingAttribution::LogAdRevenue(const AdRevenue& revenue) {
    if (failNext_ > 0) {
        --failNext_;
        Log::Error("Attribution: ad revenue failed: the service refused it");
        return;
    }
    const auto parameters = TextParameters(revenue.additionalParameters);
    if (Trace::enabled()) {
        Trace::Emit("attribution",
                    SafeForTrace({{"event", "ad_revenue"},
                                  {"network", revenue.monetizationNetwork},
                                  {"mediation", MediationNetworkName(revenue.mediationNetwork)},
                                  {"revenue", revenue.revenue},
                                  {"currency", revenue.currency},
                                  {"params", ParametersJson<nlohmann::json>(parameters)}}));
    }
    if (log_) {
        OrderedJson line = {{"service", "attribution"},
                            {"event", "ad_revenue"},
                            {"network", revenue.monetizationNetwork},
                            {"mediation", MediationNetworkName(revenue.mediationNetwork)},
                            {"revenue", revenue.revenue},
                            {"currency", revenue.currency},
                            {"params", ParametersJson<OrderedJson>(parameters)}};
        log_->Append(Dump(line));
    }
    KeepRecent(revenues_);
    revenues_.push_back(revenue);
}

int RecordingAttribution::Count(std::string_view name) const {
    int n = 0;
    for (const auto& e : events_) n += e.name == name ? 1 : 0;
    return n;
}

std::vector<std::string> RecordingAttribution::names() const {
    std::vector<std::string> out;
    out.reserve(events_.size());
    for (const auto& e : events_) out.push_back(e.name);
    return out;
}

// ---- SimulatedSocial ----

SimulatedSocial::SimulatedSocial(std::shared_ptr<JsonLinesWriter> log)
    : SimulatedSocial(Settings{}, std::move(log)) {}

SimulatedSocial::SimulatedSocial(Settings settings, std::shared_ptr<JsonLinesWriter> log)
    : settings_(settings), log_(std::move(log)) {}

void SimulatedSocial::Init(std::function<void()> onInitComplete,
                           std::function<void(bool shown)> onVisibilityChanged) {
    ++initCalls_;
    // Handlers add up over repeated calls, so one passed to Init twice runs twice for each change.
    if (onVisibilityChanged) visibility_.push_back(std::move(onVisibilityChanged));
    if (initialized_) {
        // Posted and not called directly, so the caller never gets its callback from inside Init.
        callbacks_.Post(std::move(onInitComplete));
        return;
    }
    if (onInitComplete) waiting_.push_back(std::move(onInitComplete));
    // A call made while initialisation is running only joins the waiting list; the timer already
    // started serves them all.
    if (initializing_) return;
    initializing_ = true;
    callbacks_.After(settings_.initSeconds, [this] {
        // The flags are settled before any callback runs, so IsInitialized gives the outcome
        // inside it. The scripted failure is used up here, and since both flags are then false, a
        // later Init starts afresh.
        initializing_ = false;
        initialized_ = !failNextInit_;
        failNextInit_ = false;
        // The list is moved out first because a callback may call Init again after a failure,
        // which would add to waiting_ during the loop.
        auto waiting = std::move(waiting_);
        waiting_.clear();
        for (auto& fn : waiting) fn();
    });
}

void SimulatedSocial::ActivateApp() {
    if (!initialized_) {
        Log::Error("Social SDK: app activation reported before the SDK was initialised");
        return;
    }
    ++activations_;
    if (log_) log_->Append(Dump(OrderedJson{{"service", "social"}, {"event", "activate_app"}}));
}

void SimulatedSocial::SetGameShown(bool shown) {
    callbacks_.Post([this, shown] {
        // Read when the callback runs, so handlers registered since SetGameShown are included. The
        // copy keeps the loop valid if a handler calls Init and adds another.
        const auto handlers = visibility_;
        for (const auto& fn : handlers) fn(shown);
    });
}

}  // namespace tug
