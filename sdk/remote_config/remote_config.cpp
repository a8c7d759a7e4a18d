/*
 * Simulates a remote configuration service with three sets of values: defaults, the last fetched
 * set and the active set. A fetch fills only the fetched set; ActivateAsync copies it to the
 * active one, which GetValue consults before the defaults. FetchAsync settles on a cached,
 * canceled, throttled or failed outcome or goes on to AskServer, which reads an HTTP address, a
 * local file or scripted values. Results reach callers through callbacks_, and callers that ask
 * during a fetch share its result. Intervals are measured on the callbacks_ clock, while reported
 * times come from the wall clock.
 */
#include "sdk/remote_config/remote_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/os/os.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/data_file.h"
#include "sdk/clock/device_clock.h"
#include "sdk/http/http_client.h"
#include "sdk/remote_config/remote_config_document.h"

namespace tug {
namespace {

// Indexed by the numeric value of DependencyStatus, so the order here must match the enum.
constexpr const char* kStatusNames[] = {
    "Available",           "UnavailableDisabled",   "UnavailableInvalid",
    "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdateRequired",
    "UnavailableUpdating", "UnavailableOther",
};

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// The whole text must be one finite number, apart from spaces and tabs around it: " +1.5 " gives
// 1.5, while "1.5x", "inf" and blank text give nothing.
std::optional<double> NumberFromText(const std::string& text) {
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (begin < end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Drops the fraction toward zero, so -2.7 becomes -2. Values that do not fit are refused first,
// since converting them to long long would be undefined behavior.
std::optional<long long> Truncated(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double t = std::trunc(value);
    // 2^63 is the first double beyond the long range.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return std::nullopt;
    return static_cast<long long>(t);
}

std::string Lower(std::string text) {
    // tolower requires a value in the unsigned char range; a negative char passed directly would
    // be undefined behavior.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Keeps the first position of each key and the last value given for it.
void Merge(std::vector<std::pair<std::string, ConfigValue>>& into,
           const std::vector<std::pair<std::string, ConfigValue>>& from, ValueSource source) {
    for (const auto& entry : from) {
        const std::string& key = entry.first;
        auto it =
            std::find_if(into.begin(), into.end(), [&](const auto& p) { return p.first == key; });
        if (it == into.end()) {
            into.emplace_back(key, entry.second.WithSource(source));
        } else {
            it->second = entry.second.WithSource(source);
        }
    }
}

// The pointer refers into `values` and becomes invalid when that vector changes.
const ConfigValue* Find(const std::vector<std::pair<std::string, ConfigValue>>& values,
                        std::string_view key) {
    for (const auto& [k, v] : values) {
        if (k == key) return &v;
    }
    return nullptr;
}

bool IsLoopbackUrl(const std::string& url) {
    const auto start = url.find("://");
    if (start == std::string::npos) return false;
    std::string host = url.substr(start + 3);
    // The path is cut off before the search for '@', so one in a path or query is not taken for
    // the end of the user name.
    host = host.substr(0, host.find_first_of("/?#"));
    if (auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    // Tested before the port is removed, because cutting at the first colon would leave only "["
    // of this address.
    if (StartsWith(host, "[::1]")) return true;
    host = host.substr(0, host.find(':'));
    return host == "localhost" || StartsWith(host, "127.");
}

const char* StatusText(LastFetchStatus status) {
    switch (status) {
        case LastFetchStatus::Success:
            return "success";
        case LastFetchStatus::Failure:
            return "failure";
        case LastFetchStatus::Pending:
            return "pending";
        case LastFetchStatus::NoFetchYet:
            break;
    }
    return "no_fetch_yet";
}

const char* ReasonText(FetchFailureReason reason) {
    switch (reason) {
        case FetchFailureReason::Throttled:
            return "throttled";
        case FetchFailureReason::Error:
            return "error";
        case FetchFailureReason::Invalid:
            break;
    }
    return "";
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    return kStatusNames[static_cast<int>(status)];
}

// Accepts only the exact spelling, including case.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    for (int i = 0; i < static_cast<int>(std::size(kStatusNames)); ++i) {
        if (name == kStatusNames[i]) return static_cast<DependencyStatus>(i);
    }
    return std::nullopt;
}

// ---- ConfigValue ----

double ConfigValue::DoubleValue() const {
    // Text is converted when it holds a number; booleans, unset values and other text give 0.
    if (auto* l = std::get_if<long long>(&stored_)) return static_cast<double>(*l);
    if (auto* d = std::get_if<double>(&stored_)) return *d;
    if (auto* s = std::get_if<std::string>(&stored_)) return NumberFromText(*s).value_or(0.0);
    return 0.0;
}

long long ConfigValue::LongValue() const {
    if (auto* l = std::get_if<long long>(&stored_)) return *l;
    if (auto* d = std::get_if<double>(&stored_)) return Truncated(*d).value_or(0);
    if (auto* s = std::get_if<std::string>(&stored_)) {
        long long whole = 0;
        const char* end = s->data() + s->size();
        // Tried as an integer first, so large values stay exact: "9007199254740993" would lose its
        // last digit by way of a double. Text such as "12.9" falls through to the conversion below
        // and gives 12.
        auto [ptr, ec] = std::from_chars(s->data(), end, whole);
        if (ec == std::errc() && ptr == end && !s->empty()) return whole;
        if (auto number = NumberFromText(*s)) return Truncated(*number).value_or(0);
    }
    return 0;
}

// Only a stored boolean or the word "true" in any letter case counts. The text "1" and the number
// 1 are both false.
bool ConfigValue::BooleanValue() const {
    if (auto* b = std::get_if<bool>(&stored_)) return *b;
    if (auto* s = std::get_if<std::string>(&stored_)) return Lower(*s) == "true";
    return false;
}

std::string ConfigValue::StringValue() const {
    if (auto* s = std::get_if<std::string>(&stored_)) return *s;
    if (auto* l = std::get_if<long long>(&stored_)) return std::to_string(*l);
    if (auto* b = std::get_if<bool>(&stored_)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&stored_)) {
        // The shortest text that reads back as the same double.
        char buffer[64];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return ec == std::errc() ? std::string(buffer, ptr) : std::string();
    }
    return std::string();
}

// ---- SimulatedRemoteConfig ----

SimulatedRemoteConfig::SimulatedRemoteConfig(Settings settings) : settings_(std::move(settings)) {}

// Defined here, where HttpClient is a complete type, as destroying http_ requires.
SimulatedRemoteConfig::~SimulatedRemoteConfig() = default;

DateTime SimulatedRemoteConfig::WallNow() const {
    if (settings_.wallClock != nullptr) return settings_.wallClock->UtcNow();
    return SystemDeviceClock().UtcNow();
}

bool SimulatedRemoteConfig::Offline() const {
    Network& network = Os::network();
    // A forced state decides alone, even for files and servers on this machine.
    if (auto forced = network.forcedState()) return !*forced;
    // A file or a server on this machine needs no network of the device's own.
    const std::string& source = settings_.source;
    const bool remote = StartsWith(source, "http://") || StartsWith(source, "https://");
    if (!remote || IsLoopbackUrl(source)) return false;
    return !network.isReachable();
}

void SimulatedRemoteConfig::SetDefaultsAsync(ConfigDefaults defaults, std::function<void()> done) {
    // A new set of defaults replaces the old one entirely; keys missing from it are gone.
    defaults_.clear();
    Merge(defaults_, defaults, ValueSource::DefaultValue);
    callbacks_.Post(std::move(done));
}

ConfigValue SimulatedRemoteConfig::GetValue(std::string_view key) const {
    // Fetched values that are not yet activated are not consulted. A key found in neither set
    // gives an empty value.
    if (const ConfigValue* v = Find(active_, key)) return *v;
    if (const ConfigValue* v = Find(defaults_, key)) return *v;
    return ConfigValue();
}

std::vector<std::string> SimulatedRemoteConfig::Keys() const {
    // The set merges keys present in both lists and returns them in sorted order.
    std::set<std::string> keys;
    for (const auto& [k, v] : defaults_) keys.insert(k);
    for (const auto& [k, v] : active_) keys.insert(k);
    return {keys.begin(), keys.end()};
}

void SimulatedRemoteConfig::ActivateAsync(std::function<void(bool changed)> done) {
    bool changed = false;
    // Each fetched set is activated once. A second call without a new fetch in between reports no
    // change.
    if (fetched_ && !fetchedActivated_) {
        changed = active_ != *fetched_;
        active_ = *fetched_;
        fetchedActivated_ = true;
    }
    Trace::Emit(
        "remote_config",
        {{"event", "activate"}, {"changed", changed}, {"keys", static_cast<int>(active_.size())}});
    // The active values have already been replaced by now; only the notice to the caller is
    // delivered through the queue.
    if (done) callbacks_.Post([done = std::move(done), changed] { done(changed); });
}

void SimulatedRemoteConfig::ThrottleFor(double seconds) {
    // An end point on the callbacks_ clock: 30 seconds asked at 100 end at 130. A negative length
    // counts as zero and throttles nothing.
    throttleEnd_ = callbacks_.Now() + std::max(0.0, seconds);
}

void SimulatedRemoteConfig::AnswerDependencies(DependencyStatus status, int count) {
    // Queues `count` answers, each used up by one dependency check. A count of zero or less adds
    // none.
    for (int i = 0; i < count; ++i) dependencyAnswers_.push_back(status);
}

void SimulatedRemoteConfig::SetServerValue(std::string key, ConfigValue value) {
    // Takes effect with the next fetch that reaches the server, not in the active values. A
    // repeated key replaces its earlier value.
    Merge(serverOverrides_, {{std::move(key), std::move(value)}}, ValueSource::RemoteValue);
}

void SimulatedRemoteConfig::CheckAndFixDependenciesAsync(
    std::function<void(DependencyStatus)> done) {
    DependencyStatus status = DependencyStatus::Available;
    // The queued answer is consumed even when no callback was given. With the queue empty, the
    // status is Available.
    if (!dependencyAnswers_.empty()) {
        status = dependencyAnswers_.front();
        dependencyAnswers_.erase(dependencyAnswers_.begin());
    }
    if (done) {
        callbacks_.After(settings_.dependencySeconds,
                         [done = std::move(done), status] { done(status); });
    }
}

void SimulatedRemoteConfig::FetchAsync(double cacheExpirationSeconds,
                                       std::function<void(const FetchResult&)> done) {
    // Registered before the test for a running fetch, so a caller that joins gets the same result.
    // Its own cache expiration is then not considered.
    if (done) waiting_.push_back(std::move(done));
    if (fetching_) return;  // joins the fetch under way
    fetching_ = true;
    const double now = callbacks_.Now();
    // Copied before the status turns to Pending, because a canceled fetch restores this state.
    const FetchInfo before = info_;
    info_.lastFetchStatus = LastFetchStatus::Pending;

    // Data fetched at 100 with an expiration of 60 is reused at 159 but not at 160, and an
    // expiration of 0 skips the cache. A hit leaves the scripted failure unused for a later fetch.
    if (cacheExpirationSeconds > 0.0 && fetched_ && fetchedAt_ &&
        now - *fetchedAt_ < cacheExpirationSeconds) {
        callbacks_.Post([this] {
            // Without values, FinishFetch reports success but keeps the fetched set and its fetch
            // time as they were.
            FinishFetch({}, LastFetchStatus::Success, FetchFailureReason::Invalid, std::nullopt);
        });
        return;
    }

    const ScriptedFailure scripted = scriptedFailure_;
    // A scripted failure applies to one fetch only, so it is cleared before it is acted on.
    scriptedFailure_ = ScriptedFailure::None;
    if (scripted == ScriptedFailure::Cancel) {
        // A canceled fetch leaves the fetch information as it was before.
        callbacks_.Post([this, before] {
            fetching_ = false;
            info_ = before;
            Trace::Emit("remote_config", {{"event", "fetch"}, {"result", "canceled"}});
            RunWaiting({FetchResult::State::Canceled, "the fetch was canceled"});
        });
        return;
    }

    std::optional<double> throttleEnd;
    // Two limits can apply, and the later end wins: with ThrottleFor ending at 130, a last request
    // at 120 and an interval of 20, fetches stay throttled until 140.
    if (throttleEnd_ && now < *throttleEnd_) throttleEnd = *throttleEnd_;
    if (lastAskAt_ && now - *lastAskAt_ < settings_.throttleIntervalSeconds) {
        throttleEnd =
            std::max(throttleEnd.value_or(0.0), *lastAskAt_ + settings_.throttleIntervalSeconds);
    }
    // A scripted throttle lasts a full interval from now, unless a real one is already in force.
    if (scripted == ScriptedFailure::Throttle && !throttleEnd) {
        throttleEnd = now + settings_.throttleIntervalSeconds;
    }
    if (throttleEnd) {
        // The end lies on the callbacks_ clock, so only the remaining seconds are carried over to
        // wall time.
        info_.throttledEndTime = WallNow().AddSeconds(*throttleEnd - now);
        callbacks_.Post([this] {
            FinishFetch({FetchResult::State::Faulted, "fetch throttled"}, LastFetchStatus::Failure,
                        FetchFailureReason::Throttled, std::nullopt);
        });
        return;
    }

    // With no source, scripted values alone are enough to act as the server; the fetch fails only
    // when these are missing too.
    if (scripted == ScriptedFailure::Error || Offline() ||
        (settings_.source.empty() && serverOverrides_.empty())) {
        std::string why = scripted == ScriptedFailure::Error ? "the server answered with an error"
                          : Offline()                        ? "no network"
                                                             : "no server is set";
        callbacks_.After(settings_.failureSeconds, [this, why] {
            FinishFetch({FetchResult::State::Faulted, why}, LastFetchStatus::Failure,
                        FetchFailureReason::Error, std::nullopt);
        });
        return;
    }
    AskServer();
}

void SimulatedRemoteConfig::AskServer() {
    // Set only when the server is really asked, so cached, canceled, throttled and scripted error
    // results start no new interval. A request that fails later still counts.
    lastAskAt_ = callbacks_.Now();
    ++serverFetches_;
    const std::string source = settings_.source;

    // Copied into the callbacks below, which run after this method has returned. An empty name
    // means there is no document to parse.
    auto deliver = [this](const std::string& text, const std::string& name) {
        std::vector<std::pair<std::string, ConfigValue>> values;
        if (!name.empty()) {
            ConfigDocument doc = ParseConfigDocument(text, name);
            if (!doc.ok()) {
                Log::Errorf("Remote config: {}", doc.error);
                FinishFetch({FetchResult::State::Faulted, doc.error}, LastFetchStatus::Failure,
                            FetchFailureReason::Error, std::nullopt);
                return;
            }
            Merge(values, doc.values, ValueSource::RemoteValue);
        }
        // Merged after the document, so a scripted value wins over the server's value for the same
        // key.
        Merge(values, serverOverrides_, ValueSource::RemoteValue);
        FinishFetch({}, LastFetchStatus::Success, FetchFailureReason::Invalid, std::move(values));
    };
    auto fail = [this](const std::string& why) {
        Log::Warningf("Remote config: {}", why);
        FinishFetch({FetchResult::State::Faulted, why}, LastFetchStatus::Failure,
                    FetchFailureReason::Error, std::nullopt);
    };

    if (source.empty()) {
        // Only values set by script: the server is those values.
        callbacks_.After(settings_.fileSeconds, [deliver] { deliver({}, {}); });
        return;
    }
    if (StartsWith(source, "http://") || StartsWith(source, "https://")) {
        // The client is created at the first HTTP fetch and kept for later ones.
        if (!http_) http_ = std::make_unique<HttpClient>();
        HttpRequestOptions options;
        options.timeoutSeconds = settings_.httpTimeoutSeconds;
        // Connecting may not take longer than the whole request is allowed, so the shorter limit
        // is used.
        options.connectTimeoutSeconds =
            std::min(options.connectTimeoutSeconds, options.timeoutSeconds);
        http_->Get(source, options, [source, deliver, fail](const HttpResponse& response) {
            if (!response.completed()) {
                fail("fetch from " + source + " failed: " + response.error);
            } else if (response.status != 200) {
                fail("fetch from " + source + " failed: HTTP status " +
                     std::to_string(response.status));
            } else {
                deliver(response.body, source);
            }
        });
        // Starts the polling that moves the transfer forward; the answer arrives through the
        // callback given to Get.
        callbacks_.Post([this] { PollTransfer(); });
        return;
    }
    const std::string path = StartsWith(source, "file://") ? source.substr(7) : source;
    callbacks_.After(settings_.fileSeconds, [path, deliver, fail] {
        // Like a server's answer: a regular file of a bounded size (a pipe would block the frame).
        const DataFileRead read = ReadDataFile(path, HttpRequestOptions{}.maxBodyBytes);
        if (!read) {
            fail("fetch failed: " + read.error);
            return;
        }
        deliver(read.bytes, path);
    });
}

void SimulatedRemoteConfig::PollTransfer() {
    if (!http_) return;
    http_->Poll();
    // Queues itself again while a request is pending and stops afterwards; the next HTTP fetch
    // starts it anew.
    if (http_->pending() > 0) callbacks_.Post([this] { PollTransfer(); });
}

void SimulatedRemoteConfig::WaitForTransfer(int maxMilliseconds) {
    // Returns at once when no transfer is pending.
    if (http_ && http_->pending() > 0) http_->WaitForActivity(maxMilliseconds);
}

void SimulatedRemoteConfig::FinishFetch(
    FetchResult result, LastFetchStatus status, FetchFailureReason reason,
    std::optional<std::vector<std::pair<std::string, ConfigValue>>> values) {
    // Counted before the values are moved away below. -1 marks a fetch without new values, which
    // is different from an empty set of 0 keys.
    const int keys = values ? static_cast<int>(values->size()) : -1;
    // Cleared before the callbacks run, so that one of them can start a new fetch and not join the
    // finished one.
    fetching_ = false;
    info_.lastFetchStatus = status;
    info_.lastFetchFailureReason =
        status == LastFetchStatus::Failure ? reason : FetchFailureReason::Invalid;
    // A failure leaves the earlier fetched set in place, and it can still be activated.
    if (status == LastFetchStatus::Success && values) {
        info_.fetchTime = WallNow();
        fetched_ = std::move(*values);
        fetchedActivated_ = false;
        fetchedAt_ = callbacks_.Now();
    }
    nlohmann::json fields = {{"event", "fetch"},
                             {"result", result.isFaulted() ? "faulted" : "completed"},
                             {"status", StatusText(status)}};
    if (status == LastFetchStatus::Failure) fields["reason"] = ReasonText(reason);
    if (keys >= 0) fields["keys"] = keys;
    Trace::Emit("remote_config", std::move(fields));
    RunWaiting(result);
}

void SimulatedRemoteConfig::RunWaiting(const FetchResult& result) {
    // The list is taken out first because a callback may call FetchAsync, which appends to
    // waiting_. That new caller then waits for its own fetch, and the loop's iterators stay valid.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting) done(result);
}

}  // namespace tug
