#pragma once
// TimeFromToGoogle: decides once whether the tamper-resistant clock can be trusted.
//
// The tamper-resistant clock is compared with the time a public web server reports in the
// "date" header of an ordinary GET. When they agree within 60 seconds the clock is trusted from
// then on, otherwise the device clock is used. The verdict is stored in "IsUsingUbiasedTime"
// (1 trusted, 2 not, 0 or absent: not decided yet) and the request is made only while there is
// no verdict; the difference of the two clocks is kept in "DefferTimeGoogleVsUnbiasedTime" so
// that UtcNow() can be corrected to the server's time.
#include <functional>
#include <memory>
#include <string>

#include "app/mono_singleton.h"
#include "engine/routine/routine.h"
#include "sdk/clock/date_time.h"
#include "sdk/clock/device_clock.h"
#include "sdk/clock/tamper_resistant_clock.h"
#include "sdk/http/http_client.h"
#include "services/collections/preferences.h"

namespace tug {

template <class T>
class TypeBuilder;

class TimeFromToGoogle : public MonoSingleton<TimeFromToGoogle> {
  public:
    static constexpr const char* kVerdictKey = "IsUsingUbiasedTime";
    static constexpr const char* kDifferenceKey = "DefferTimeGoogleVsUnbiasedTime";
    /// Largest difference, in seconds, at which the two clocks still agree.
    static constexpr double kAgreementSeconds = 60.0;

    struct Settings {
        /// The root address of a public web server that sends a standard "date" header.
        std::string timeServerUrl = "https://www.google.com/";
        /// Bound on the whole request, in seconds.
        double requestTimeoutSeconds = 10.0;
        double connectTimeoutSeconds = 5.0;
    };

    struct Dependencies {
        HttpClient* http = nullptr;
        TamperResistantClock* unbiasedClock = nullptr;
        DeviceClock* deviceClock = nullptr;
        Preferences* prefs = nullptr;
        /// Seconds of game time since start; the engine's game clock by default.
        std::function<double()> gameTime;
    };

    /// With the process's own clocks and preferences (Clocks, PlayerPrefs) and an HTTP client of
    /// its own, polled from Update and bounded by the world's clock.
    TimeFromToGoogle();
    TimeFromToGoogle(Dependencies dependencies, Settings settings);
    ~TimeFromToGoogle() override;
    /// Replaces the services (members left empty keep theirs) and the settings.
    void Configure(Dependencies dependencies, Settings settings);

    static void Reflect(TypeBuilder<TimeFromToGoogle>& t);

    /// Creation: reads the stored verdict, starts the network comparison when there is none and
    /// runs UpdateTime every second from 1 s on.
    void Awake() override;
    /// Polls the HTTP client when the service owns it.
    void Update() override;

    /// Local time: the tamper-resistant clock's when it is trusted, else the device's.
    DateTime Now();
    /// UTC time: the tamper-resistant clock corrected by the stored difference when there is one,
    /// else moved to UTC by the device's offset.
    DateTime UtcNow();
    /// UTC time: the server's time plus the game's running time once a server time arrived in
    /// this run, else the device's UTC time.
    DateTime TimeGoogle();
    /// True when the two times are at most 60 seconds apart.
    static bool IsUsingUbbiasedTime(DateTime googleTime, DateTime unbiasedTime);
    /// realDateTime = TimeGoogle() as text.
    void UpdateTime();

    /// Sends the request; the answer arrives from a later HttpClient::Poll. Does nothing while a
    /// request is out. (On an active component the waiting routine NetTimeRoutine wraps it.)
    void NetTime();
    /// The waiting routine: sends the request and waits until it completes.
    Routine NetTimeRoutine();
    /// True while the request is out.
    bool netTimeRunning() const { return requestId_ != 0; }
    /// Steps 2 to 7 of the comparison on the response. A "date" header in another layout gives
    /// the verdict 2 but stores no difference and offers no server time.
    void OnNetTimeResponse(const HttpResponse& response);

    /// The server time parsed from the last response (UTC); the minimum date until then.
    static DateTime GoogleTimeGMT;
    bool isUsingUnbiasedTime = true;
    bool hasTimeGoogle = false;
    std::string realDateTime;
    /// The settings, as fields a scene may set.
    std::string timeServerUrl = Settings{}.timeServerUrl;
    float requestTimeoutSeconds = static_cast<float>(Settings{}.requestTimeoutSeconds);
    float connectTimeoutSeconds = static_cast<float>(Settings{}.connectTimeoutSeconds);

  private:
    /// The device's UTC time minus its local time, in seconds.
    double UtcOffsetSeconds();

    HttpClient& Http();

    Dependencies deps_;
    PlayerPrefsPreferences playerPrefs_;
    std::unique_ptr<HttpClient> ownHttp_;
    HttpClient::RequestId requestId_ = 0;
};

/// "MM/dd/yyyy HH:mm:ss", the invariant culture's default date and time text.
std::string DefaultDateTimeText(DateTime time);

}  // namespace tug
