#include "services/network_time/time_from_to_google.h"

#include <cmath>
#include <cstdio>

#include "engine/log/log.h"
#include "engine/time/time.h"
#include "services/network_time/http_date.h"

namespace tug {

DateTime TimeFromToGoogle::GoogleTimeGMT = DateTime::MinValue();

TimeFromToGoogle::TimeFromToGoogle(Dependencies dependencies, Settings settings)
    : deps_(std::move(dependencies)), settings_(std::move(settings)) {
    if (!deps_.gameTime) deps_.gameTime = [] { return static_cast<double>(Time::time()); };
}

TimeFromToGoogle::~TimeFromToGoogle() {
    if (requestId_ != 0 && deps_.http != nullptr) deps_.http->Cancel(requestId_);
}

void TimeFromToGoogle::Awake() {
    const int verdict = deps_.prefs->GetInt(kVerdictKey, 0);
    if (verdict == 1) {
        isUsingUnbiasedTime = true;
    } else if (verdict == 2) {
        isUsingUnbiasedTime = false;
    } else if (verdict == 0) {
        NetTime();
    }
}

double TimeFromToGoogle::UtcOffsetSeconds() {
    return deps_.deviceClock->UtcNow().SecondsSince(deps_.deviceClock->LocalNow());
}

DateTime TimeFromToGoogle::Now() {
    return isUsingUnbiasedTime ? deps_.unbiasedClock->Now() : deps_.deviceClock->LocalNow();
}

DateTime TimeFromToGoogle::UtcNow() {
    const float difference = deps_.prefs->GetFloat(kDifferenceKey, 0.0f);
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
    if (requestId_ != 0 || deps_.http == nullptr) return;
    HttpRequestOptions options;
    options.timeoutSeconds = settings_.requestTimeoutSeconds;
    options.connectTimeoutSeconds = settings_.connectTimeoutSeconds;
    requestId_ = deps_.http->Get(settings_.timeServerUrl, options, [this](const HttpResponse& r) {
        requestId_ = 0;
        OnNetTimeResponse(r);
    });
}

void TimeFromToGoogle::OnNetTimeResponse(const HttpResponse& response) {
    const auto header = response.completed() ? response.headers.Get("date") : std::nullopt;
    if (!header || header->empty()) {
        hasTimeGoogle = false;
        if (!response.completed()) {
            Log::Warningf("Network time: no answer from {}: {}", settings_.timeServerUrl,
                          response.error);
        }
        return;
    }
    const auto parsed = ParseHttpDate(*header);
    if (!parsed) {
        Log::Errorf("Network time: the date header \"{}\" from {} is not in the expected layout",
                    *header, settings_.timeServerUrl);
    }
    GoogleTimeGMT = parsed.value_or(DateTime::MinValue());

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
