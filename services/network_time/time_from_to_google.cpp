/*
 * Compares the tamper-resistant clock with a web server's date and remembers the outcome in the
 * preferences. Awake fills in missing clocks, reads the stored verdict and, when it is 0, has
 * NetTime send a request whose answer reaches OnNetTimeResponse through the HTTP client. That
 * handler sets the fields and stored values by which Now, UtcNow and TimeGoogle choose their
 * source. Those readers use the clock pointers, so they must follow Awake unless Configure
 * supplied the clocks.
 */
#include "services/network_time/time_from_to_google.h"

#include <cstdlib>

#include <cmath>
#include <cstdio>

#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/time/time.h"
#include "services/network_time/http_date.h"

namespace tug {

TUG_COMPONENT(TimeFromToGoogle, Component)

DateTime TimeFromToGoogle::GoogleTimeGMT = DateTime::MinValue();

// The name registered for UpdateTime is the text Awake passes to InvokeRepeating; keep the two the
// same.
void TimeFromToGoogle::Reflect(TypeBuilder<TimeFromToGoogle>& t) {
    t.field("timeServerUrl", &TimeFromToGoogle::timeServerUrl)
        .field("requestTimeoutSeconds", &TimeFromToGoogle::requestTimeoutSeconds)
        .field("connectTimeoutSeconds", &TimeFromToGoogle::connectTimeoutSeconds)
        .method("UpdateTime", &TimeFromToGoogle::UpdateTime);
}

TimeFromToGoogle::TimeFromToGoogle() : TimeFromToGoogle(Dependencies{}, Settings{}) {}

TimeFromToGoogle::TimeFromToGoogle(Dependencies dependencies, Settings settings) {
    // Set before Configure, which leaves it in place when the caller passes an empty gameTime.
    deps_.gameTime = [] { return static_cast<double>(Time::time()); };
    Configure(std::move(dependencies), std::move(settings));
}

void TimeFromToGoogle::Configure(Dependencies dependencies, Settings settings) {
    if (dependencies.http != nullptr) deps_.http = dependencies.http;
    if (dependencies.unbiasedClock != nullptr) deps_.unbiasedClock = dependencies.unbiasedClock;
    if (dependencies.deviceClock != nullptr) deps_.deviceClock = dependencies.deviceClock;
    if (dependencies.prefs != nullptr) deps_.prefs = dependencies.prefs;
    if (dependencies.gameTime) deps_.gameTime = std::move(dependencies.gameTime);
    if (deps_.prefs == nullptr) deps_.prefs = &playerPrefs_;
    // Unlike the services, the settings are overwritten on each call, so a default Settings puts
    // the default address and timeouts back.
    timeServerUrl = std::move(settings.timeServerUrl);
    requestTimeoutSeconds = static_cast<float>(settings.requestTimeoutSeconds);
    connectTimeoutSeconds = static_cast<float>(settings.connectTimeoutSeconds);
}

TimeFromToGoogle::~TimeFromToGoogle() {
    // The pending callback holds `this`, so it must not run after destruction.
    if (requestId_ != 0) Http().Cancel(requestId_);
}

HttpClient& TimeFromToGoogle::Http() {
    if (deps_.http != nullptr) return *deps_.http;
    if (!ownHttp_) {
        World* world = World::CurrentOrNull();
        ownHttp_ = std::make_unique<HttpClient>(world != nullptr ? &world->clock() : nullptr);
    }
    return *ownHttp_;
}

void TimeFromToGoogle::Awake() {
    MonoSingleton<TimeFromToGoogle>::Awake();
    if (deps_.unbiasedClock == nullptr) deps_.unbiasedClock = &Clocks::tamperResistant();
    if (deps_.deviceClock == nullptr) deps_.deviceClock = &Clocks::device();
    const int verdict = deps_.prefs->GetInt(kVerdictKey, 0);
    if (verdict == 1) {
        isUsingUnbiasedTime = true;
    } else if (verdict == 2) {
        isUsingUnbiasedTime = false;
    } else if (verdict == 0) {
        // The waiting routine is started only on an active, enabled component; otherwise the
        // request is sent directly and its callback still completes the comparison.
        if (isActiveAndEnabled()) {
            StartCoroutine(NetTimeRoutine());
        } else {
            NetTime();
        }
    }
    InvokeRepeating("UpdateTime", 1.0f, 1.0f);
}

void TimeFromToGoogle::Update() {
    // A client passed in through Dependencies is not polled here; that is left to whoever supplied
    // it.
    if (ownHttp_) ownHttp_->Poll();
}

Routine TimeFromToGoogle::NetTimeRoutine() {
    NetTime();
    co_await WaitWhile{[this] { return netTimeRunning(); }};
}

double TimeFromToGoogle::UtcOffsetSeconds() {
    return deps_.deviceClock->UtcNow().SecondsSince(deps_.deviceClock->LocalNow());
}

DateTime TimeFromToGoogle::Now() {
    return isUsingUnbiasedTime ? deps_.unbiasedClock->Now() : deps_.deviceClock->LocalNow();
}

DateTime TimeFromToGoogle::UtcNow() {
    const float difference = deps_.prefs->GetFloat(kDifferenceKey, 0.0f);
    // 0 stands for no stored difference. With 7230 stored and the unbiased clock at 14:00:30, the
    // result is 12:00:00.
    if (difference != 0.0f) return deps_.unbiasedClock->Now().AddSeconds(-difference);
    return deps_.unbiasedClock->Now().AddSeconds(UtcOffsetSeconds());
}

DateTime TimeFromToGoogle::TimeGoogle() {
    if (hasTimeGoogle) return GoogleTimeGMT.AddSeconds(deps_.gameTime());
    return deps_.deviceClock->UtcNow();
}

bool TimeFromToGoogle::IsUsingUbbiasedTime(DateTime googleTime, DateTime unbiasedTime) {
    return std::fabs(googleTime.SecondsSince(unbiasedTime)) <= kAgreementSeconds;
}

void TimeFromToGoogle::UpdateTime() {
    realDateTime = DefaultDateTimeText(TimeGoogle());
}

void TimeFromToGoogle::NetTime() {
    if (requestId_ != 0) return;
    HttpRequestOptions options;
    options.timeoutSeconds = requestTimeoutSeconds;
    options.connectTimeoutSeconds = connectTimeoutSeconds;
    // The address is a setting; TUG_TIME_SERVER_URL replaces it (tests point it at loopback).
    const char* configured = std::getenv("TUG_TIME_SERVER_URL");
    // The field itself is replaced, so later log messages name the address really used. An empty
    // variable is ignored.
    if (configured != nullptr && *configured != '\0') timeServerUrl = configured;
    // A nonzero id marks the request as out until the callback clears it. The callback must
    // therefore run after Get has returned, or this assignment would put a finished id back.
    requestId_ = Http().Get(timeServerUrl, options, [this](const HttpResponse& r) {
        requestId_ = 0;
        OnNetTimeResponse(r);
    });
}

void TimeFromToGoogle::OnNetTimeResponse(const HttpResponse& response) {
    const auto header = response.completed() ? response.headers.Get("date") : std::nullopt;
    if (!header || header->empty()) {
        // No verdict is written on this path, so a stored 0 stays and the next Awake asks again.
        hasTimeGoogle = false;
        if (!response.completed()) {
            Log::Warningf("Network time: no answer from {}: {}", timeServerUrl, response.error);
        }
        return;
    }
    const auto parsed = ParseHttpDate(*header);
    if (!parsed) {
        // The comparison against the minimum date can only fail: the verdict becomes 2. The
        // minimum date is no server time, though, so it is neither kept as the clocks' difference
        // nor offered by TimeGoogle(), which would otherwise report a time in the year 1.
        Log::Errorf("Network time: the date header \"{}\" from {} is not in the expected layout",
                    *header, timeServerUrl);
        GoogleTimeGMT = DateTime::MinValue();
        deps_.prefs->SetInt(kVerdictKey, 2);
        isUsingUnbiasedTime = false;
        hasTimeGoogle = false;
        return;
    }
    GoogleTimeGMT = *parsed;

    // The unbiased clock is read as local time, so the offset moves it to UTC for the comparison.
    // Device UTC 12:00 and local 14:00 give -7200; an unbiased 14:00:30 becomes 12:00:30, 30 s
    // from a server time of 12:00:00, and the verdict is 1. The stored difference is taken without
    // the offset: 7230.
    const double offset = UtcOffsetSeconds();
    const DateTime unbiasedNow = deps_.unbiasedClock->Now();
    deps_.prefs->SetFloat(kDifferenceKey,
                          static_cast<float>(unbiasedNow.SecondsSince(GoogleTimeGMT)));
    const bool agree = IsUsingUbbiasedTime(GoogleTimeGMT, unbiasedNow.AddSeconds(offset));
    deps_.prefs->SetInt(kVerdictKey, agree ? 1 : 2);
    isUsingUnbiasedTime = agree;
    hasTimeGoogle = true;
}

std::string DefaultDateTimeText(DateTime time) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", time.month(), time.day(),
                  time.year(), time.hour(), time.minute(), time.second());
    return buffer;
}

}  // namespace tug
