/*
 * Checks a simulated remote config service: how values convert, how fetched values wait for
 * activation, and how fetches are cached, throttled or fail. Three kinds of time meet here: frames
 * drive the delays and callbacks, a manual wall clock stamps the fetches, and the real steady
 * clock limits the wait for a transfer. The fixture's Fetch turns an asynchronous fetch into a
 * blocking call by stepping frames, while tests that measure a delay call FetchAsync and step the
 * frames themselves. Fetched values reach GetValue only after ActivateAsync.
 */
#include "sdk/remote_config/remote_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "engine/log/log.h"
#include "engine/os/os.h"
#include "sdk/clock/device_clock.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/script/script_hooks.h"
#include "tests/network_time/loopback_server.h"
#include "tests/sdk/sdk_test_support.h"

namespace tug {
namespace {

class RemoteConfigTest : public ::testing::Test {
  protected:
    // The settings hold a pointer to wall, so it is set before the service is built, and wall is
    // declared before config so that it outlives it.
    RemoteConfigTest() {
        settings.wallClock = &wall;
        config = std::make_unique<SimulatedRemoteConfig>(settings);
    }

    // Fetches and waits (in frames) for the completion.
    std::optional<FetchResult> Fetch(double cacheExpiration = 0.0) {
        std::optional<FetchResult> result;
        config->FetchAsync(cacheExpiration, [&](const FetchResult& r) { result = r; });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!result && std::chrono::steady_clock::now() < end && frames.now() < 120.0) {
            // Gives a real transfer a chance to finish, then steps a frame so that its completion
            // can be delivered.
            config->WaitForTransfer(5);
            frames.Frame();
        }
        return result;
    }

    void WriteDocument(const std::string& text) { testing::WriteWhole(file, text); }

    ScopedTestOs os;
    ScopedTestDispatcher frames{0.05};
    sdktest::ScopedDataFolder data;
    ManualDeviceClock wall{DateTime::FromCivil(2024, 5, 1, 12, 0, 0)};
    // Members initialise in the order of declaration: this path needs data, and settings below
    // needs this path.
    std::string file = data.File("config.json");
    SimulatedRemoteConfig::Settings settings{.source = file};
    std::unique_ptr<SimulatedRemoteConfig> config;
};

TEST_F(RemoteConfigTest, DefaultsAndStaticValuesReadWithTheirSource) {
    config->SetDefaultsAsync({{"time_load_startapp", 6},
                              {"banner_ad_on_off", false},
                              {"open_ad_id", "unit-1"},
                              {"ratio", 0.25},
                              {"time_load_startapp", 7}});
    EXPECT_EQ(config->GetValue("time_load_startapp").DoubleValue(), 7.0);  // the later one wins
    EXPECT_EQ(config->GetValue("time_load_startapp").source(), ValueSource::DefaultValue);
    EXPECT_FALSE(config->GetValue("banner_ad_on_off").BooleanValue());
    EXPECT_EQ(config->GetValue("open_ad_id").StringValue(), "unit-1");
    // An unknown key is no error. It reads as zero or empty text, and its source is what tells it
    // apart from a default that is really 0.
    const ConfigValue missing = config->GetValue("nothing");
    EXPECT_EQ(missing.source(), ValueSource::StaticValue);
    EXPECT_EQ(missing.DoubleValue(), 0.0);
    EXPECT_EQ(missing.StringValue(), "");
    // The keys come back sorted, and the one given twice is listed once.
    EXPECT_EQ(config->Keys(), (std::vector<std::string>{"banner_ad_on_off", "open_ad_id", "ratio",
                                                        "time_load_startapp"}));
    EXPECT_EQ(config->info().lastFetchStatus, LastFetchStatus::NoFetchYet);
}

TEST(ConfigValueTest, ReadsAsEachTypeConvertOrGiveTheDefault) {
    struct Case {
        ConfigValue value;
        double asDouble;
        long long asLong;
        bool asBool;
        std::string asString;
    };
    // A read that does not fit gives the type's zero instead of failing: "abc" is 0 as a number,
    // and 1e300 is too big for a long long and gives 0. Fractions are cut toward zero, so -12.9
    // becomes -12. Spaces around " 30 " do not stop it reading as 30, yet the string keeps them.
    // As a bool, "TRUE" counts in capitals, but neither 12 nor "1" is true.
    const Case cases[] = {
        {ConfigValue(12), 12.0, 12, false, "12"},
        {ConfigValue(12.9), 12.9, 12, false, "12.9"},
        {ConfigValue(-12.9), -12.9, -12, false, "-12.9"},
        {ConfigValue(1e300), 1e300, 0, false, "1e+300"},
        {ConfigValue(true), 0.0, 0, true, "true"},
        {ConfigValue("TRUE"), 0.0, 0, true, "TRUE"},
        {ConfigValue("false"), 0.0, 0, false, "false"},
        {ConfigValue("12.5"), 12.5, 12, false, "12.5"},
        {ConfigValue(" 30 "), 30.0, 30, false, " 30 "},
        {ConfigValue("abc"), 0.0, 0, false, "abc"},
        {ConfigValue("1"), 1.0, 1, false, "1"},
        {ConfigValue(), 0.0, 0, false, ""},
    };
    for (const auto& c : cases) {
        // Changing the source must leave the value as it was, so the reads below are made on the
        // retagged value.
        const ConfigValue remote = c.value.WithSource(ValueSource::RemoteValue);
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(remote.DoubleValue(), c.asDouble);
        EXPECT_EQ(remote.LongValue(), c.asLong);
        EXPECT_EQ(remote.BooleanValue(), c.asBool);
        EXPECT_EQ(remote.StringValue(), c.asString);
        EXPECT_EQ(remote.source(), ValueSource::RemoteValue);
    }
}

TEST_F(RemoteConfigTest, AFileFetchTakesItsTimeAndValuesWaitForActivation) {
    // Here open_ad_id is present but empty, to show that an empty remote string still beats the
    // default. The document leaves out level_show_rate, which therefore keeps its default and its
    // source.
    WriteDocument(R"({"inter_ad_on_off": true, "inter_ad_capping_time": 12.9, "open_ad_id": ""})");
    config->SetDefaultsAsync(
        {{"inter_ad_on_off", false}, {"open_ad_id", "default-unit"}, {"level_show_rate", 1}});
    std::optional<FetchResult> result;
    config->FetchAsync(0.0, [&](const FetchResult& r) { result = r; });
    EXPECT_EQ(config->info().lastFetchStatus, LastFetchStatus::Pending);
    // One 0.05 frame short of the file delay; the next frame must deliver the result.
    frames.Advance(settings.fileSeconds - 0.05);
    EXPECT_FALSE(result.has_value());
    frames.Advance(0.05);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isCompletedSuccessfully());
    EXPECT_EQ(config->info().lastFetchStatus, LastFetchStatus::Success);
    // Exact equality works because the manual wall clock does not move with the frames.
    EXPECT_EQ(config->info().fetchTime, wall.UtcNow());

    // Fetched, not yet active.
    EXPECT_FALSE(config->GetValue("inter_ad_on_off").BooleanValue());
    std::optional<bool> changed;
    config->ActivateAsync([&](bool c) { changed = c; });
    // Active at once; the callback comes a frame later.
    EXPECT_TRUE(config->GetValue("inter_ad_on_off").BooleanValue());
    EXPECT_EQ(config->GetValue("inter_ad_on_off").source(), ValueSource::RemoteValue);
    EXPECT_EQ(config->GetValue("inter_ad_capping_time").LongValue(), 12);
    EXPECT_EQ(config->GetValue("open_ad_id").StringValue(), "");
    EXPECT_EQ(config->GetValue("level_show_rate").source(), ValueSource::DefaultValue);
    EXPECT_FALSE(changed.has_value());
    frames.Frame();
    EXPECT_EQ(changed, true);
    // Nothing was fetched since the last activation, so this one must report false.
    config->ActivateAsync([&](bool c) { changed = c; });
    frames.Frame();
    EXPECT_EQ(changed, false);  // nothing new
}

TEST_F(RemoteConfigTest, FetchesFromALoopbackHttpServer) {
    // A real server on this machine, so the transfer takes real time. That is why this test goes
    // through Fetch, which waits as well as stepping frames.
    loopback::LoopbackHttpServer server([](httplib::Server& s) {
        s.Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"collap_life_time": 9, "mrec_ad_on_off": false})",
                            "application/json");
        });
        s.Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    });
    config->SetSource(server.url("/config.json"));
    auto result = Fetch();
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->isCompletedSuccessfully()) << result->error;
    config->ActivateAsync();
    EXPECT_EQ(config->GetValue("collap_life_time").LongValue(), 9);
    EXPECT_FALSE(config->GetValue("mrec_ad_on_off").BooleanValue());
    EXPECT_EQ(config->GetValue("mrec_ad_on_off").source(), ValueSource::RemoteValue);

    // With the interval left on, the fetch right after a success would be refused as throttled and
    // the 404 would not be reached.
    config->settings().throttleIntervalSeconds = 0.0;
    config->SetSource(server.url("/gone"));
    result = Fetch();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isFaulted());
    EXPECT_NE(result->error.find("404"), std::string::npos);
    EXPECT_EQ(config->info().lastFetchFailureReason, FetchFailureReason::Error);
    EXPECT_EQ(config->GetValue("collap_life_time").LongValue(), 9);  // the active values stay
}

TEST_F(RemoteConfigTest, AMalformedDocumentLogsOneErrorWithThePointerAndActivatesNothing) {
    struct Case {
        const char* text;
        const char* pointer;
    };
    // An empty pointer means the whole document, and JSON Pointer writes a slash inside a key as
    // ~1, so "inter/ad" is reported as /inter~1ad. Values must be plain ones: an object, an array
    // and null are each refused. One bad key rejects the whole document, including the "good" key
    // beside it.
    const Case cases[] = {
        {R"({"a": 1,)", "JSON pointer \"\": parse error"},
        {R"([1, 2])", "JSON pointer \"\": the document must be an object"},
        {R"({"good": 1, "inter/ad": {"nested": true}})", "JSON pointer \"/inter~1ad\""},
        {R"({"list": [1]})", "JSON pointer \"/list\""},
        {R"({"none": null})", "JSON pointer \"/none\""},
    };
    // Puts 5 in place first. If a bad document were taken in part, the third case would turn it
    // into 1.
    WriteDocument(R"({"good": 5})");
    ASSERT_TRUE(Fetch()->isCompletedSuccessfully());
    config->ActivateAsync();
    // The cases fetch one right after another, and the throttle would otherwise answer before the
    // new text was read.
    config->settings().throttleIntervalSeconds = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteDocument(c.text);
        // A new capture for each case, so the count of one covers this fetch alone.
        LogCapture log;
        auto result = Fetch();
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->isFaulted());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find(file), std::string::npos) << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find(c.pointer), std::string::npos) << log.lines()[0].text;
        EXPECT_EQ(config->info().lastFetchStatus, LastFetchStatus::Failure);
        config->ActivateAsync();
        EXPECT_EQ(config->GetValue("good").LongValue(), 5);
    }
}

TEST_F(RemoteConfigTest, AnAskWithinTheIntervalIsThrottledAndTheCacheAnswersWithoutAsking) {
    WriteDocument(R"({"k": 1})");
    ASSERT_TRUE(Fetch()->isCompletedSuccessfully());
    EXPECT_EQ(config->serverFetches(), 1);

    // Young enough for the cache: success without asking the server.
    ASSERT_TRUE(Fetch(3600.0)->isCompletedSuccessfully());
    EXPECT_EQ(config->serverFetches(), 1);

    // The two clocks are separate, so both are moved by the same 10 seconds.
    frames.Advance(10.0);
    wall.Advance(10.0);
    auto throttled = Fetch(0.0);
    ASSERT_TRUE(throttled.has_value());
    EXPECT_TRUE(throttled->isFaulted());
    EXPECT_EQ(config->info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(config->info().lastFetchFailureReason, FetchFailureReason::Throttled);
    // The first ask was about 10.3 s ago; throttling ends 60 s after it.
    EXPECT_NEAR(config->info().throttledEndTime.SecondsSince(wall.UtcNow()), 49.7, 0.1);
    EXPECT_EQ(config->serverFetches(), 1);

    // Only the frames advance here, and 10.3 + 50 passes the 60 second limit. The refused ask must
    // not restart the interval, or this fetch would be throttled too.
    frames.Advance(50.0);
    EXPECT_TRUE(Fetch(0.0)->isCompletedSuccessfully());
    EXPECT_EQ(config->serverFetches(), 2);
}

TEST_F(RemoteConfigTest, NoServerOrNoNetworkFailsAfterADelay) {
    // The first pass has no source. The second has a good file but no network, so a file source
    // also counts as a server that needs the network.
    for (int offline = 0; offline < 2; ++offline) {
        SCOPED_TRACE(offline ? "network off" : "no source");
        if (offline) {
            WriteDocument(R"({"k": 1})");
            config->SetSource(file);
            os.network().ForceState(false);
        } else {
            config->SetSource("");
        }
        std::optional<FetchResult> result;
        const double start = frames.now();
        config->FetchAsync(0.0, [&](const FetchResult& r) { result = r; });
        ASSERT_TRUE(frames.RunUntil([&] { return result.has_value(); }));
        // The tolerance is a little over one 0.05 frame, since the answer can only arrive on a
        // frame.
        EXPECT_NEAR(frames.now() - start, settings.failureSeconds, 0.06);
        EXPECT_TRUE(result->isFaulted());
        EXPECT_EQ(config->info().lastFetchFailureReason, FetchFailureReason::Error);
    }
}

TEST_F(RemoteConfigTest, DependencyChecksAnswerAvailableUnlessScripted) {
    // Scripts the next two answers; the third check falls back to Available. The three checks are
    // made in the same frame and must be answered in the order they were asked.
    config->AnswerDependencies(DependencyStatus::UnavailableOther, 2);
    std::vector<DependencyStatus> answers;
    for (int i = 0; i < 3; ++i) {
        config->CheckAndFixDependenciesAsync([&](DependencyStatus s) { answers.push_back(s); });
    }
    EXPECT_TRUE(answers.empty());
    frames.Advance(settings.dependencySeconds);
    EXPECT_EQ(answers, (std::vector<DependencyStatus>{DependencyStatus::UnavailableOther,
                                                      DependencyStatus::UnavailableOther,
                                                      DependencyStatus::Available}));
    EXPECT_STREQ(DependencyStatusName(answers[0]), "UnavailableOther");
}

TEST_F(RemoteConfigTest, ScriptLinesSteerTheServer) {
    // Script commands act on the installed service, so a new one is installed and the previous one
    // is kept to be put back at the end.
    auto previous = RemoteConfig::Install(std::make_unique<SimulatedRemoteConfig>(settings));
    RemoteConfig::RegisterScriptCommands();
    auto& service = RemoteConfig::service();
    std::string error;
    // The source is "none", yet the fetch below succeeds, because the values from the set lines
    // serve as the server's answer. They are given as text and convert when read, so "20" reads as
    // 20.
    for (std::vector<std::string> line : {std::vector<std::string>{"source", "none"},
                                          {"set", "inter_ad_on_off", "false"},
                                          {"set", "open_ad_id", "unit-7"},
                                          {"set", "inter_ad_capping_time", "20"}}) {
        // The loop variable is taken by value so that the command word can be put in front of it.
        line.insert(line.begin(), "remote-config");
        ASSERT_TRUE(SdkScript::Run(line, error)) << error;
    }
    // Unknown words after a known command are refused.
    EXPECT_FALSE(SdkScript::Run({"remote-config", "fail-next", "sometimes"}, error));
    EXPECT_FALSE(SdkScript::Run({"remote-config", "dependencies", "Broken"}, error));

    std::optional<FetchResult> result;
    service.FetchAsync(0.0, [&](const FetchResult& r) { result = r; });
    ASSERT_TRUE(frames.RunUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->isCompletedSuccessfully());
    service.ActivateAsync();
    EXPECT_FALSE(service.GetValue("inter_ad_on_off").BooleanValue());
    EXPECT_EQ(service.GetValue("open_ad_id").StringValue(), "unit-7");
    EXPECT_EQ(service.GetValue("inter_ad_capping_time").LongValue(), 20);

    ASSERT_TRUE(SdkScript::Run({"remote-config", "fail-next", "cancel"}, error));
    // Without this reset RunUntil would stop at once on the earlier answer.
    result.reset();
    service.FetchAsync(0.0, [&](const FetchResult& r) { result = r; });
    ASSERT_TRUE(frames.RunUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->isCanceled());
    EXPECT_EQ(service.info().lastFetchStatus, LastFetchStatus::Success);  // as before

    // The script turns throttling on by itself, so the next ask must fail with Throttled as its
    // reason.
    ASSERT_TRUE(SdkScript::Run({"remote-config", "throttle", "30"}, error));
    result.reset();
    service.FetchAsync(0.0, [&](const FetchResult& r) { result = r; });
    ASSERT_TRUE(frames.RunUntil([&] { return result.has_value(); }));
    EXPECT_EQ(service.info().lastFetchFailureReason, FetchFailureReason::Throttled);
    RemoteConfig::Install(std::move(previous));
}

}  // namespace
}  // namespace tug
