// TimeFromToGoogle as a scene singleton: the check runs from Awake as a routine, its HTTP client
// is polled from Update and bounded by the world's fixed-step clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/test_world.h"
#include "services/network_time/time_from_to_google.h"
#include "tests/network_time/loopback_server.h"

namespace tug {
namespace {

// Runs the service inside a test world, with hand-set clocks and a real preference store installed
// globally. Both clocks stand for 11:00 UTC: the device is given that instant with a two-hour
// zone, the tamper-resistant one the local time 13:00.
class TimeComponentTest : public ::testing::Test {
  protected:
    TimeComponentTest() {
        Clocks::Install(
            std::make_unique<ManualDeviceClock>(DateTime::FromCivil(2024, 4, 10, 11), 7200),
            std::make_unique<ManualTamperResistantClock>(DateTime::FromCivil(2024, 4, 10, 13),
                                                         7200));
        PlayerPrefs::Bind(&store_);
        // This static outlives the component, so a server time from an earlier test must be
        // cleared.
        TimeFromToGoogle::GoogleTimeGMT = DateTime::MinValue();
    }
    ~TimeComponentTest() override {
        // The destructor body runs before the members are destroyed, so the global binding is gone
        // before store_ is.
        PlayerPrefs::Bind(nullptr);
        Clocks::Install(nullptr, nullptr);
    }

    TimeFromToGoogle* AddService(const std::string& url, double timeout) {
        GameObject* object = GameObject::Create("NetworkTime");
        // Adding the component to an inactive object holds Awake back until Configure has supplied
        // the URL and timeout.
        object->SetActive(false);
        auto* service = object->AddComponent<TimeFromToGoogle>();
        TimeFromToGoogle::Settings settings;
        settings.timeServerUrl = url;
        settings.requestTimeoutSeconds = timeout;
        service->Configure({}, settings);
        object->SetActive(true);  // Awake runs here
        return service;
    }

    // Frames until the check is over, giving the loopback server a moment between frames.
    void StepUntilDone(TimeFromToGoogle& service) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (service.netTimeRunning() && std::chrono::steady_clock::now() < end) {
            world_.StepFrames(1);
            // Without the pause, frames could use up the request's timeout before the server
            // thread answers: at 1/60 s a frame, 2 s of world time is only 120 frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(service.netTimeRunning());
    }

    TestWorld world_;
    // Must stay below world_, since members are initialised in order and the path comes from the
    // world's data folder.
    PreferenceStore store_{(world_.dataDir() / "prefs.sqlite").string()};
};

TEST_F(TimeComponentTest, AwakeChecksOnceAndTheClockTextFollowsEverySecond) {
    loopback::LoopbackHttpServer server([](httplib::Server& s) {
        s.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", "Wed, 10 Apr 2024 11:00:00 GMT");
        });
    });
    TimeFromToGoogle* service = AddService(server.url(), 2.0);
    EXPECT_EQ(TimeFromToGoogle::Get(), service);
    EXPECT_TRUE(service->netTimeRunning());
    EXPECT_EQ(world_.routines().CountFor(service), 1);
    StepUntilDone(*service);
    // One more frame lets the routine notice that the check is over and finish.
    world_.StepFrames(1);
    EXPECT_EQ(world_.routines().CountFor(service), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("IsUsingUbiasedTime"), 1);
    // 13:00 on the tamper-resistant clock less the server's 11:00 is 7200 s.
    EXPECT_EQ(PlayerPrefs::GetFloat("DefferTimeGoogleVsUnbiasedTime"), 7200.0f);
    EXPECT_TRUE(service->hasTimeGoogle);

    // UpdateTime runs by name every second from 1 s on.
    EXPECT_TRUE(service->IsInvoking("UpdateTime"));
    world_.Step(1.0);
    EXPECT_FALSE(service->realDateTime.empty());
    EXPECT_EQ(service->realDateTime, DefaultDateTimeText(service->TimeGoogle()));
    // The first 16 characters stop at the minute, because the seconds depend on how many frames
    // the check took.
    EXPECT_EQ(service->realDateTime.substr(0, 16), "04/10/2024 11:00");
}

TEST_F(TimeComponentTest, ASilentServerEndsWithTheWorldsClockAndLeavesNoVerdict) {
    loopback::SilentListener silent;
    TimeFromToGoogle* service = AddService(silent.url(), 0.5);
    const auto start = std::chrono::steady_clock::now();
    world_.StepFrames(20);  // a third of a second of the fixed clock
    EXPECT_TRUE(service->netTimeRunning());
    // 40 frames make about 0.67 s, past the 0.5 s timeout.
    world_.StepFrames(20);
    EXPECT_FALSE(service->netTimeRunning());
    // Less real time than the 0.5 s timeout has passed, which proves that the world's clock ended
    // the request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_FALSE(PlayerPrefs::HasKey("IsUsingUbiasedTime"));
    EXPECT_FALSE(service->hasTimeGoogle);
    EXPECT_EQ(service->TimeGoogle(), Clocks::device().UtcNow());
}

}  // namespace
}  // namespace tug
