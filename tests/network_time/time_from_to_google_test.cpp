/*
 * Tests a service that compares the tamper-resistant clock with the Date header of a web server
 * and remembers the verdict. Awake looks for a stored verdict and, finding none, starts a request;
 * polling the HTTP client delivers the answer, after which the verdict (1 trusted, 2 not) and the
 * difference in seconds go to the preferences. Now and UtcNow then read either the
 * tamper-resistant or the device clock according to the verdict. The strict header parser and the
 * 60-second rule are also tested on their own.
 */
#include "services/network_time/time_from_to_google.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "engine/log/log.h"
#include "engine/time/time.h"
#include "services/network_time/http_date.h"
#include "tests/network_time/loopback_server.h"

namespace tug {
namespace {

TEST(HttpDateTest, ReadsTheOneLayoutAndRefusesOthers) {
    EXPECT_EQ(ParseHttpDate("Tue, 15 Nov 1994 08:12:31 GMT"),
              DateTime::FromCivil(1994, 11, 15, 8, 12, 31));
    // Day and month names are matched without regard to case.
    EXPECT_EQ(ParseHttpDate("wed, 10 APR 2024 23:59:59 GMT"),
              DateTime::FromCivil(2024, 4, 10, 23, 59, 59));
    for (const char* other : {
             "Tue, 15 Nov 1994 08:12:31 +0000",  // numeric zone
             "Tue, 15 Nov 1994 08:12:31 UTC",    // another zone name
             "Tuesday, 15-Nov-94 08:12:31 GMT",  // the old long layout
             "Tue Nov 15 08:12:31 1994",         // the C library's layout
             "Tue, 5 Nov 1994 08:12:31 GMT",     // one-digit day
             "Tue, 15 Nov 1994 08:12:31 GMT ",   // trailing space
             "Tue, 15 Nov 1994 8:12:31 GMT",     // one-digit hour
             "Wed, 15 Nov 1994 08:12:31 GMT",    // the 15th was a Tuesday
             "Thu, 31 Apr 2024 08:12:31 GMT",    // no 31 April
             "Tue, 15 Nov 1994 24:12:31 GMT",    // no hour 24
             "Tue, 15 Xyz 1994 08:12:31 GMT",
             "",
         }) {
        EXPECT_FALSE(ParseHttpDate(other).has_value()) << other;
    }
}

// A time server on loopback whose "date" header the test sets.
class TimeServer {
  public:
    TimeServer()
        : server_([this](httplib::Server& s) {
              s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
                  ++hits_;
                  // The handler runs on the server's thread while the test thread may call
                  // setDate, hence the lock here and the atomic counter.
                  std::lock_guard lock(mutex_);
                  if (!date_.empty()) res.set_header("Date", date_);
                  res.set_content("ok", "text/plain");
              });
          }) {}
    void setDate(std::string date) {
        std::lock_guard lock(mutex_);
        date_ = std::move(date);
    }
    std::string url() const { return server_.url(); }
    int hits() const { return hits_; }

  private:
    std::mutex mutex_;
    std::string date_;
    std::atomic<int> hits_{0};
    // Must stay the last member: its thread uses the three above, so they have to exist before it
    // starts, and it is destroyed, joining the thread, before they are.
    loopback::LoopbackHttpServer server_;
};

// Wires the service to hand-set clocks, in-memory preferences and a loopback time server. Services
// made within one test share these members, so building a second service stands for a later run of
// the game with the same stored preferences.
class TimeFromToGoogleTest : public ::testing::Test {
  protected:
    // The server time is static and would otherwise carry over from the previous test.
    void SetUp() override { TimeFromToGoogle::GoogleTimeGMT = DateTime::MinValue(); }

    // The server says 11:00:00 UTC on Wednesday 10 April 2024.
    static constexpr const char* kServerDate = "Wed, 10 Apr 2024 11:00:00 GMT";
    static DateTime ServerUtc() { return DateTime::FromCivil(2024, 4, 10, 11); }

    // The device is exact in zone `zoneSeconds`; the tamper-resistant clock is `ahead` seconds
    // ahead of it.
    void SetDevice(int zoneSeconds, double ahead) {
        device_ = ManualDeviceClock(ServerUtc(), zoneSeconds);
        // Built on local time, so its distance from the server's UTC is zone plus error: 7200 and
        // 0 give 7200 s, 0 and 30 give 30 s.
        unbiased_ = ManualTamperResistantClock(device_.LocalNow().AddSeconds(ahead), zoneSeconds);
    }

    std::unique_ptr<TimeFromToGoogle> Make(std::string url, double timeout = 2.0) {
        // The service gets pointers to fixture members and must not outlive the fixture. Game time
        // goes in as a function, so a test can change gameTime_ after the service is built.
        TimeFromToGoogle::Dependencies deps{&http_, &unbiased_, &device_, &prefs_,
                                            [this] { return gameTime_; }};
        TimeFromToGoogle::Settings settings;
        settings.timeServerUrl = std::move(url);
        settings.requestTimeoutSeconds = timeout;
        settings.connectTimeoutSeconds = timeout;
        return std::make_unique<TimeFromToGoogle>(deps, settings);
    }

    // Polls the client until the comparison is over (bounded in real time).
    void Finish(TimeFromToGoogle& service) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The frame clock is not advanced here, so the request's own timeout cannot expire; an
        // answer or a connection error has to end the check, and the real-time limit catches the
        // rest.
        while (service.netTimeRunning() && std::chrono::steady_clock::now() < end) {
            http_.Poll();
            if (service.netTimeRunning()) http_.WaitForActivity(20);
        }
        ASSERT_FALSE(service.netTimeRunning());
    }

    FixedStepClock frameClock_{1.0};
    // Declared after frameClock_ because it holds that clock's address for timing requests.
    HttpClient http_{&frameClock_};
    ManualDeviceClock device_;
    ManualTamperResistantClock unbiased_;
    MemoryPreferences prefs_;
    double gameTime_ = 0.0;
    TimeServer server_;
};

TEST_F(TimeFromToGoogleTest, ExactClockAtUtcPlus2StoresTheZoneOffsetAsTheDifference) {
    SetDevice(7200, 0.0);
    server_.setDate(kServerDate);
    auto service = Make(server_.url());
    service->Awake();
    // Awake only starts the request; the answer is handled in a later Poll.
    EXPECT_TRUE(service->netTimeRunning());
    Finish(*service);

    EXPECT_EQ(prefs_.GetFloat("DefferTimeGoogleVsUnbiasedTime"), 7200.0f);
    // The verdict leaves the zone out: 13:00 less two hours is 11:00, 0 s from the server,
    // although the stored difference is far above 60.
    EXPECT_EQ(prefs_.GetInt("IsUsingUbiasedTime"), 1);
    EXPECT_TRUE(service->isUsingUnbiasedTime);
    EXPECT_TRUE(service->hasTimeGoogle);
    EXPECT_EQ(TimeFromToGoogle::GoogleTimeGMT, ServerUtc());
    // The stored difference is taken off the tamper-resistant clock: 13:00 less 7200 s is 11:00.
    EXPECT_EQ(service->UtcNow(), ServerUtc());
    EXPECT_EQ(service->Now(), DateTime::FromCivil(2024, 4, 10, 13));
    gameTime_ = 12.5;
    // Server time runs on with game time: 0 when the answer came, 12.5 now. The text below drops
    // the half second.
    EXPECT_EQ(service->TimeGoogle(), ServerUtc().AddSeconds(12.5));
    service->UpdateTime();
    EXPECT_EQ(service->realDateTime, "04/10/2024 11:00:12");
}

TEST_F(TimeFromToGoogleTest, ThirtySecondsAheadIsTrusted) {
    SetDevice(0, 30.0);
    server_.setDate(kServerDate);
    auto service = Make(server_.url());
    service->Awake();
    Finish(*service);
    EXPECT_EQ(prefs_.GetInt("IsUsingUbiasedTime"), 1);
    EXPECT_EQ(prefs_.GetFloat("DefferTimeGoogleVsUnbiasedTime"), 30.0f);
    // Subtracting the stored 30 s cancels the clock's error, so UTC agrees with the server
    // exactly, while Now below returns the clock uncorrected and stays 30 s ahead.
    EXPECT_EQ(service->UtcNow(), unbiased_.Now().AddSeconds(-30.0));
    EXPECT_EQ(service->UtcNow(), ServerUtc());
    EXPECT_EQ(service->Now(), unbiased_.Now());
}

TEST_F(TimeFromToGoogleTest, SixtyOneSecondsAheadFallsBackToTheDeviceClockForGood) {
    SetDevice(0, 61.0);
    server_.setDate(kServerDate);
    {
        auto service = Make(server_.url());
        service->Awake();
        Finish(*service);
        EXPECT_EQ(prefs_.GetInt("IsUsingUbiasedTime"), 2);
        EXPECT_FALSE(service->isUsingUnbiasedTime);
        // 61 s is beyond the limit, so local time comes from the device clock instead.
        EXPECT_EQ(service->Now(), device_.LocalNow());
    }
    // A later run reads the verdict and asks no server.
    device_.Advance(3600.0);
    auto later = Make(server_.url());
    later->Awake();
    EXPECT_FALSE(later->netTimeRunning());
    // The one hit is from the first run.
    EXPECT_EQ(server_.hits(), 1);
    EXPECT_FALSE(later->isUsingUnbiasedTime);
    // The device moved on an hour, which shows that the time is read live and not kept from the
    // first run.
    EXPECT_EQ(later->Now(), device_.LocalNow());
}

TEST_F(TimeFromToGoogleTest, StoredVerdictsAndOtherValues) {
    SetDevice(0, 0.0);
    struct Case {
        int stored;
        bool trusted;
    };
    // Of these values only 2 means untrusted; 7 and -1 count as trusted, and none of them starts a
    // new check.
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{7, true}, Case{-1, true}}) {
        prefs_.SetInt("IsUsingUbiasedTime", c.stored);
        auto service = Make(server_.url());
        service->Awake();
        EXPECT_FALSE(service->netTimeRunning()) << c.stored;
        EXPECT_EQ(service->isUsingUnbiasedTime, c.trusted) << c.stored;
    }
    EXPECT_EQ(server_.hits(), 0);
}

TEST_F(TimeFromToGoogleTest, NoNetworkLeavesNoVerdictAndTheNextStartAsksAgain) {
    SetDevice(3600, 0.0);
    const std::string nowhere = loopback::UnusedLoopbackUrl();
    {
        auto service = Make(nowhere);
        service->Awake();
        Finish(*service);
        EXPECT_FALSE(service->hasTimeGoogle);
        EXPECT_FALSE(prefs_.HasKey("IsUsingUbiasedTime"));
        EXPECT_FALSE(prefs_.HasKey("DefferTimeGoogleVsUnbiasedTime"));
        EXPECT_EQ(service->TimeGoogle(), device_.UtcNow());
        // No stored difference: the tamper-resistant clock moved to UTC by the device offset.
        EXPECT_EQ(service->UtcNow(), unbiased_.Now().AddSeconds(-3600.0));
    }
    auto next = Make(nowhere);
    next->Awake();
    // With no verdict stored, the check begins anew instead of treating the failed attempt as an
    // answer.
    EXPECT_TRUE(next->netTimeRunning());
}

TEST_F(TimeFromToGoogleTest, ASilentServerDoesNotStallAndTheTimeoutEndsTheCheck) {
    SetDevice(0, 0.0);
    loopback::SilentListener silent;
    auto service = Make(silent.url(), 3.0);
    service->Awake();
    for (int frame = 0; frame < 2; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        http_.Poll();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_TRUE(service->netTimeRunning());
        frameClock_.BeginFrame();  // one second per frame
    }
    // The third one-second step reaches the 3 s timeout; after the two in the loop the request was
    // still open.
    frameClock_.BeginFrame();
    http_.Poll();
    EXPECT_FALSE(service->netTimeRunning());
    EXPECT_FALSE(service->hasTimeGoogle);
    EXPECT_FALSE(prefs_.HasKey("IsUsingUbiasedTime"));
}

TEST_F(TimeFromToGoogleTest, AMissingOrEmptyDateHeaderStoresNothing) {
    SetDevice(0, 0.0);
    auto service = Make(server_.url());
    // The null entry stands for a response without the header. Its cast gives both list elements
    // one type, which the loop needs in order to deduce it.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        HttpResponse response;
        response.status = 200;
        if (value != nullptr) response.headers.Add("Date", value);
        // Handing the response over directly gives exact control of the headers and needs no
        // request.
        service->OnNetTimeResponse(response);
        EXPECT_FALSE(service->hasTimeGoogle);
        EXPECT_FALSE(prefs_.HasKey("IsUsingUbiasedTime"));
    }
}

TEST_F(TimeFromToGoogleTest, AnUnparsableDateIsUntrustedButOffersNoTimeOfTheYearOne) {
    SetDevice(0, 0.0);
    TimeFromToGoogle::GoogleTimeGMT = ServerUtc();  // from an earlier response
    server_.setDate("Wed, 10 Apr 2024 11:00:00 +0000");
    auto service = Make(server_.url());
    LogCapture log;
    service->Awake();
    Finish(*service);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "+0000"), 1);
    // The earlier server time is overwritten by the minimum date, not kept as if it were current.
    EXPECT_EQ(TimeFromToGoogle::GoogleTimeGMT, DateTime::MinValue());
    // Unlike a missing header, a date that cannot be read does store a verdict, so later starts
    // will not ask again.
    EXPECT_EQ(prefs_.GetInt("IsUsingUbiasedTime"), 2);
    EXPECT_FALSE(service->isUsingUnbiasedTime);
    EXPECT_EQ(service->Now(), device_.LocalNow());
    // No difference against the minimum date is kept, and no server time is offered.
    EXPECT_FALSE(prefs_.HasKey("DefferTimeGoogleVsUnbiasedTime"));
    EXPECT_FALSE(service->hasTimeGoogle);
    EXPECT_EQ(service->TimeGoogle(), device_.UtcNow());
    // With the tamper-resistant clock untrusted, UTC comes from the device, which SetDevice put at
    // the server's time.
    EXPECT_EQ(service->UtcNow(), ServerUtc());
}

TEST(TimeFromToGoogleRuleTest, AgreementIsAtMostSixtySecondsEitherWay) {
    const DateTime t = DateTime::FromCivil(2024, 4, 10, 11);
    EXPECT_TRUE(TimeFromToGoogle::IsUsingUbbiasedTime(t, t.AddSeconds(60)));
    EXPECT_TRUE(TimeFromToGoogle::IsUsingUbbiasedTime(t, t.AddSeconds(-60)));
    // The limit of 60 s is inclusive in both directions; one microsecond more already fails.
    EXPECT_FALSE(TimeFromToGoogle::IsUsingUbbiasedTime(t, t.AddSeconds(60.000001)));
    EXPECT_FALSE(TimeFromToGoogle::IsUsingUbbiasedTime(t.AddSeconds(-61), t));
}

}  // namespace
}  // namespace tug
