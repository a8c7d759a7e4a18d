/*
 * Exercises the OS services through their desktop and test implementations, from vibration and
 * toasts to the registry that hands them out. The clock, interface probe and program launcher are
 * passed in as functions, so the tests control what the services see and start. Toasts and
 * permission requests move on when Update is called, so those tests step them by hand. Trace
 * events, captured log lines and recorded requests show the effects. The bound TimeState supplies
 * the frame number stored with a recorded request.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/os/os.h"
#include "engine/time/time.h"

namespace tug {
namespace {

// Collects trace events while it lives.
struct TraceRecorder {
    // The sink keeps a pointer to this object, so a recorder must not be copied or moved while it
    // is installed. The kind is copied into a string because a string_view does not own its text.
    TraceRecorder() {
        Trace::SetSink([this](std::string_view kind, const nlohmann::json& fields) {
            events.push_back({std::string(kind), fields});
        });
    }
    // An empty sink replaces the lambda before events is destroyed, so a later trace cannot reach
    // a dead recorder.
    ~TraceRecorder() { Trace::SetSink({}); }
    std::vector<std::pair<std::string, nlohmann::json>> events;
};

class FrameTime : public ::testing::Test {
  protected:
    // Time holds a pointer to the member, which is already constructed when this body runs. The
    // destructor unbinds it before the member goes away.
    FrameTime() { Time::Bind(&time); }
    ~FrameTime() override { Time::Bind(nullptr); }
    TimeState time;
};

using VibrationTest = FrameTime;

TEST_F(VibrationTest, RequestsAreRecordedAndTraced) {
    TraceRecorder trace;
    TestVibration vibration;
    // Set before the first call, because a request takes the frame number at the moment it is
    // made.
    time.frameCount = 12;
    vibration.Vibrate(20);
    vibration.Vibrate(0);   // nothing
    vibration.Vibrate(-5);  // nothing
    // An amplitude of 999 is brought down to 255, while the first call, which gives none, is
    // stored as -1.
    vibration.Vibrate(50, 999, true);
    ASSERT_EQ(vibration.requests().size(), 2u);
    EXPECT_EQ(vibration.requests()[0].frame, 12);
    EXPECT_EQ(vibration.requests()[0].milliseconds, 20);
    EXPECT_EQ(vibration.requests()[0].amplitude, -1);
    EXPECT_EQ(vibration.requests()[1].amplitude, 255);
    EXPECT_TRUE(vibration.requests()[1].cancel);
    ASSERT_EQ(trace.events.size(), 2u);
    EXPECT_EQ(trace.events[0].first, "vibrate");
    // With the amplitude and cancel arguments left out, the event has the ms field and nothing
    // else.
    EXPECT_EQ(trace.events[0].second, (nlohmann::json{{"ms", 20}}));

    DesktopVibration desktop;
    // The desktop version counts the request even though it reports that there is no vibrator.
    desktop.Vibrate(20);
    EXPECT_EQ(desktop.requests(), 1);
    EXPECT_FALSE(desktop.hasVibrator());
}

using ToastTest = FrameTime;

TEST_F(ToastTest, ShownOneAfterAnotherForTheirLength) {
    TraceRecorder trace;
    LogCapture log;
    DesktopToasts toasts;
    toasts.Show("First");
    toasts.Show("Second", ToastLength::Long);
    toasts.Show("");  // ignored
    ASSERT_EQ(toasts.queue().size(), 2u);
    EXPECT_EQ(toasts.current()->text, "First");
    // The default length is 2 seconds: 2.0 - 1.5 leaves 0.5. The long toast keeps its full 3.5
    // because time is taken from the front of the queue.
    toasts.Update(1.5f);
    EXPECT_FLOAT_EQ(toasts.current()->remaining, 0.5f);
    EXPECT_FLOAT_EQ(toasts.queue()[1].remaining, 3.5f);  // waits its turn
    // The first toast needs 0.5 of this second and the other 0.5 is taken from the next one: 3.5 -
    // 0.5 = 3.0.
    toasts.Update(1.0f);                                 // the extra half second goes on
    EXPECT_EQ(toasts.current()->text, "Second");
    EXPECT_FLOAT_EQ(toasts.current()->remaining, 3.0f);
    // Using up exactly the remaining time ends the toast, and with the queue empty current() is
    // null.
    toasts.Update(3.0f);
    EXPECT_EQ(toasts.current(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Info, "Toast: First"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, "Toast: Second"), 1);
    ASSERT_EQ(trace.events.size(), 2u);
    EXPECT_EQ(trace.events[1].second, (nlohmann::json{{"text", "Second"}}));

    time.frameCount = 4;
    TestToasts recorded;
    recorded.Show("Saved");
    ASSERT_EQ(recorded.shown().size(), 1u);
    EXPECT_EQ(recorded.shown()[0].frame, 4);
    EXPECT_EQ(recorded.current()->text, "Saved");
}

// ---- network ----

struct FakeInterface {
    // Value-initialised, so the address and next pointers start as null. Once entry points at
    // address, the object must stay where it is.
    ifaddrs entry{};
    sockaddr_storage address{};
};

// Builds and owns a linked list in the form getifaddrs returns. Each node has its own allocation
// because the vector may move its elements as it grows, which would break the pointers between
// nodes. The list is valid only while this object lives.
class Interfaces {
  public:
    // Keeps the name pointer without copying the text, so the string must outlive the list. A null
    // ip leaves ifa_addr null, which getifaddrs also does for an interface without an address.
    void Add(const char* name, unsigned flags, const char* ip) {
        auto& i = items_.emplace_back(std::make_unique<FakeInterface>());
        i->entry.ifa_name = const_cast<char*>(name);
        i->entry.ifa_flags = flags;
        if (ip != nullptr) {
            // A colon occurs in IPv6 text and not in dotted IPv4. sockaddr_storage is large and
            // aligned enough to be filled as either type.
            if (std::string(ip).find(':') != std::string::npos) {
                auto* a = reinterpret_cast<sockaddr_in6*>(&i->address);
                a->sin6_family = AF_INET6;
                inet_pton(AF_INET6, ip, &a->sin6_addr);
            } else {
                auto* a = reinterpret_cast<sockaddr_in*>(&i->address);
                a->sin_family = AF_INET;
                inet_pton(AF_INET, ip, &a->sin_addr);
            }
            i->entry.ifa_addr = reinterpret_cast<sockaddr*>(&i->address);
        }
        // The new node is already in the vector, so its predecessor is at size - 2: with two
        // nodes, node 0 gets node 1 as its next. The first node has no predecessor to link.
        if (items_.size() > 1) items_[items_.size() - 2]->entry.ifa_next = &i->entry;
    }
    const ifaddrs* list() const { return items_.empty() ? nullptr : &items_.front()->entry; }

  private:
    std::vector<std::unique_ptr<FakeInterface>> items_;
};

TEST(NetworkTest, UsableInterfaceNeedsUpRunningAndARoutableAddress) {
    constexpr unsigned live = IFF_UP | IFF_RUNNING;
    struct Case {
        const char* what;
        unsigned flags;
        const char* ip;
        bool usable;
    };
    // The refused rows each spoil one condition: a flag too many or too few, a link-local address,
    // or no address at all.
    const Case cases[] = {
        {"ethernet", live, "192.168.1.20", true},
        {"global ipv6", live, "2001:db8::5", true},
        {"loopback", live | IFF_LOOPBACK, "127.0.0.1", false},
        {"down", IFF_RUNNING, "192.168.1.20", false},
        {"no carrier", IFF_UP, "192.168.1.20", false},
        {"link-local v4", live, "169.254.3.4", false},
        {"link-local v6", live, "fe80::1", false},
        {"no address", live, nullptr, false},
    };
    for (const Case& c : cases) {
        Interfaces list;
        // The loopback entry comes first, so a usable eth0 is found only if the search goes on
        // past an unusable interface.
        list.Add("lo", live | IFF_LOOPBACK, "127.0.0.1");
        list.Add("eth0", c.flags, c.ip);
        EXPECT_EQ(AnyUsableInterface(list.list()), c.usable) << c.what;
    }
    EXPECT_FALSE(AnyUsableInterface(nullptr));
}

TEST(NetworkTest, DesktopLooksAtMostOnceASecondAndCanBeForced) {
    double now = 100.0;
    int probes = 0;
    bool up = true;
    // Both lambdas capture by reference, so changing now or up below changes what the network sees
    // next. The first is the clock, the second the probe.
    DesktopNetwork network([&] { return now; },
                           [&] {
                               ++probes;
                               return up;
                           });
    EXPECT_EQ(network.internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    up = false;
    // The probe ran at 100.0, so at 100.5 its answer still holds. At 101.0 a full second has
    // passed and the probe runs again.
    now += 0.5;
    EXPECT_TRUE(network.isReachable());  // still the cached answer
    EXPECT_EQ(probes, 1);
    now += 0.5;
    EXPECT_FALSE(network.isReachable());
    EXPECT_EQ(probes, 2);

    network.ForceState(true);
    EXPECT_TRUE(network.isReachable());
    EXPECT_EQ(probes, 2);  // a forced state does not look
    network.ForceState(false);
    EXPECT_EQ(network.internetReachability(), NetworkReachability::NotReachable);
    // Clearing the forced state returns to probing. The last probe was at 101.0, so at 102.0 the
    // next question looks again and sees the new value.
    network.ForceState(std::nullopt);
    up = true;
    now += 1.0;
    EXPECT_TRUE(network.isReachable());

    TestNetwork scripted;
    EXPECT_TRUE(scripted.isReachable());
    scripted.setReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(scripted.internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    // A forced state wins over the reachability set on the test network.
    scripted.ForceState(false);
    EXPECT_FALSE(scripted.isReachable());
}

// ---- application identity ----

TEST(AppInfoTest, SettingsWithCheckedDefaults) {
    DesktopAppInfo defaults;
    EXPECT_EQ(defaults.identifier(), "com.tug.game");
    EXPECT_EQ(defaults.displayName(), "Tug");

    DesktopAppInfo custom({.identifier = "org.example.pull", .displayName = "Pull"});
    EXPECT_EQ(custom.identifier(), "org.example.pull");
    EXPECT_EQ(custom.displayName(), "Pull");

    LogCapture log;
    // Each bad field is replaced by its default and logged on its own, so one mistake does not
    // hide the other.
    DesktopAppInfo bad({.identifier = "com..tug", .displayName = ""});
    EXPECT_EQ(bad.identifier(), "com.tug.game");
    EXPECT_EQ(bad.displayName(), "Tug");
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "identifier 'com..tug'"), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "display name is empty"), 1);

    // A valid identifier has at least two parts joined by dots. The refused list shows that an
    // empty part, a part starting with a digit, and hyphens, spaces or semicolons are not
    // accepted.
    for (const char* ok : {"com.tug.game", "a.b", "com.tug_2.Game9"}) {
        EXPECT_TRUE(IsValidAppIdentifier(ok)) << ok;
    }
    for (const char* no :
         {"", "tug", "com.", ".com", "com.2tug", "com.tug-game", "com.tug game", "com.tug;rm"}) {
        EXPECT_FALSE(IsValidAppIdentifier(no)) << no;
    }
}

// ---- settings screens ----

class SettingsPrograms : public ::testing::Test {
  protected:
    void SetUp() override {
        // One folder per test process: ctest runs the tests of this program side by side.
        dir = std::filesystem::temp_directory_path() /
              ("tug_os_settings_test_" + std::to_string(getpid()));
        // A folder left by an earlier process with the same id could hold programs that this test
        // did not install.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // An empty file with the execute bit is enough to be found, since the launcher below starts
    // nothing. The temporary stream closes at the end of its statement, before chmod.
    void Install(const char* program) {
        std::ofstream(dir / program) << "";
        chmod((dir / program).c_str(), 0755);
    }
    // The launcher stores the arguments and reports success. It captures the fixture, so the
    // returned object must not outlive it.
    DesktopSystemSettings Make() {
        return DesktopSystemSettings(dir.string(), [this](const auto& argv, std::string*) {
            started.push_back(argv);
            return true;
        });
    }
    std::filesystem::path dir;
    std::vector<std::vector<std::string>> started;
};

TEST_F(SettingsPrograms, RunsTheFirstProgramFound) {
    Install("gnome-control-center");
    auto settings = Make();
    EXPECT_TRUE(settings.OpenWifiSettings());
    EXPECT_TRUE(settings.OpenNotificationSettings());
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0],
              (std::vector<std::string>{(dir / "gnome-control-center").string(), "wifi"}));
    EXPECT_EQ(started[1],
              (std::vector<std::string>{(dir / "gnome-control-center").string(), "notifications"}));
    // Installed after the settings object was made, yet found: the folder is searched on each
    // call. For Wi-Fi this program comes before gnome-control-center and takes no panel argument.
    Install("nm-connection-editor");
    EXPECT_TRUE(settings.OpenWifiSettings());
    EXPECT_EQ(started[2], (std::vector<std::string>{(dir / "nm-connection-editor").string()}));
}

TEST_F(SettingsPrograms, WithoutAProgramLogsOneLine) {
    LogCapture log;
    auto settings = Make();
    EXPECT_FALSE(settings.OpenWifiSettings());
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text,
              "System settings: no program for the Wi-Fi settings on this system (looked for "
              "nm-connection-editor, gnome-control-center)");

    TestSystemSettings recorded;
    // Requests are counted whether or not the screen is available, so the refused second call
    // makes it 2.
    recorded.OpenWifiSettings();
    recorded.setAvailable(false);
    EXPECT_FALSE(recorded.OpenWifiSettings());
    EXPECT_EQ(recorded.CountOf(SettingsScreen::Wifi), 2);
    EXPECT_EQ(recorded.CountOf(SettingsScreen::Notifications), 0);
}

// ---- notification permission ----

TEST(PermissionTest, AnswerArrivesOnALaterUpdate) {
    DesktopNotificationPermissions permissions;
    std::vector<PermissionStatus> answers;
    auto request = permissions.Request([&](PermissionStatus s) { answers.push_back(s); });
    EXPECT_EQ(request->status(), PermissionStatus::RequestPending);
    EXPECT_EQ(permissions.status(), PermissionStatus::NotRequested);
    EXPECT_TRUE(answers.empty());  // never from inside Request
    permissions.Update();
    EXPECT_EQ(request->status(), PermissionStatus::Granted);
    EXPECT_EQ(permissions.status(), PermissionStatus::Granted);
    permissions.Update();
    EXPECT_EQ(answers, (std::vector<PermissionStatus>{PermissionStatus::Granted}));  // once
}

TEST(PermissionTest, TestImplementationHoldsDeniesAndAllowsAskingAgainFromTheCallback) {
    TestNotificationPermissions permissions;
    permissions.setAnswer(PermissionStatus::Denied);
    permissions.Hold(true);
    std::shared_ptr<const PermissionRequest> second;
    // The callback asks again while the first answer is being delivered, so Request must work from
    // inside Update. The variable second is declared earlier because the callback writes to it
    // later.
    auto first = permissions.Request([&](PermissionStatus) { second = permissions.Request(); });
    for (int i = 0; i < 3; ++i) permissions.Update();
    EXPECT_EQ(first->status(), PermissionStatus::RequestPending);
    permissions.Hold(false);
    permissions.Update();
    EXPECT_EQ(first->status(), PermissionStatus::Denied);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->status(), PermissionStatus::RequestPending);  // waits for the next answer
    // Respond answers at once, even while answers are held, and its status takes the place of the
    // Denied set above.
    permissions.Hold(true);
    permissions.Respond(PermissionStatus::Granted);
    EXPECT_EQ(second->status(), PermissionStatus::Granted);
    EXPECT_EQ(permissions.requests(), 2);
}

// ---- registry ----

TEST(OsRegistry, ScopedTestServicesAreInstalledAndRemoved) {
    Os::Reset();
    // Forcing it unreachable marks this object: a TestNetwork starts reachable, so the two can be
    // told apart below.
    Os::network().ForceState(false);  // a desktop one, created on first use
    Network* desktop = &Os::network();
    {
        ScopedTestOs os;
        EXPECT_EQ(&Os::network(), &os.network());
        EXPECT_TRUE(Os::network().isReachable());
        Os::vibration().Vibrate(20);
        EXPECT_EQ(os.vibration().requests().size(), 1u);
        Os::toasts().Show("Hello");
        auto request = Os::notificationPermissions().Request();
        // One update drives all services: 2.5 seconds outlast the toast, and the pending
        // permission gets its answer.
        Os::Update(2.5f);
        EXPECT_EQ(Os::toasts().current(), nullptr);
        EXPECT_EQ(request->status(), PermissionStatus::Granted);
        EXPECT_EQ(Os::appInfo().identifier(), "com.tug.game");
    }
    // Leaving the scope puts back the same desktop object, with its forced state intact.
    EXPECT_EQ(&Os::network(), desktop);
    EXPECT_FALSE(Os::network().isReachable());

    // Only the services given are replaced, and the old ones are handed back. The returned struct
    // now owns the desktop network, which keeps the pointer valid for the comparison.
    auto replaced = Os::Install({.network = std::make_unique<TestNetwork>()});
    EXPECT_EQ(replaced.network.get(), desktop);
    EXPECT_EQ(replaced.vibration, nullptr);
    EXPECT_TRUE(Os::network().isReachable());
    Os::Reset();
}

}  // namespace
}  // namespace tug
