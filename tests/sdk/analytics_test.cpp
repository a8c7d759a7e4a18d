#include "sdk/analytics/analytics.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/log/log.h"
#include "sdk/dispatcher/dispatcher.h"
#include "sdk/script/script_hooks.h"
#include "tests/sdk/sdk_test_support.h"

namespace tug {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Parses each line as a separate document, so a broken line throws and fails the test. The ordered
// type keeps keys as written, which lets the dump() comparisons below check their order.
std::vector<ordered_json> ReadLines(const std::string& path) {
    std::vector<ordered_json> lines;
    std::istringstream in(testing::ReadWhole(path));
    for (std::string line; std::getline(in, line);) lines.push_back(ordered_json::parse(line));
    return lines;
}

class AnalyticsTest : public ::testing::Test {
  protected:
    // The data folder is declared before the writer, so it is in place when the writer is built
    // and outlives the fixture's use of it.
    sdktest::ScopedDataFolder data;
    std::shared_ptr<JsonLinesWriter> log = std::make_shared<JsonLinesWriter>();
};

TEST_F(AnalyticsTest, EventsAreKeptTracedAndAppendedWithTypedParametersInOrder) {
    sdktest::TraceRecorder trace;
    RecordingAnalytics analytics(log);
    analytics.LogEvent("level_start", {{"level", 3}});
    analytics.LogEvent("ad_impression",
                       {{"ad_platform", "Mediation"}, {"value", 0.0125}, {"currency", "USD"}});
    analytics.LogEvent("final_level");

    ASSERT_EQ(analytics.events().size(), 3u);
    const RecordedEvent& impression = analytics.events()[1];
    // The type follows the literal that was passed: 3 is kept as a long, 0.0125 as a double and
    // "USD" as a string.
    EXPECT_TRUE(impression.Find("value")->isDouble());
    EXPECT_TRUE(analytics.events()[0].Find("level")->isLong());
    EXPECT_TRUE(impression.Find("currency")->isString());
    EXPECT_EQ(analytics.Count("level_start"), 1);

    const auto traced = trace.OfKind("analytics");
    ASSERT_EQ(traced.size(), 3u);
    EXPECT_EQ(traced[0], (json{{"event", "level_start"}, {"params", {{"level", 3}}}}));
    EXPECT_EQ(traced[1]["params"]["value"], 0.0125);
    // An event without parameters is traced with an empty object, not with null or a missing key.
    EXPECT_EQ(traced[2]["params"], json::object());

    const auto lines = ReadLines(data.File("analytics.jsonl"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].dump(),
              R"({"service":"analytics","event":"level_start","params":{"level":3}})");
    // The parameters keep the order they were given in.
    EXPECT_EQ(lines[1]["params"].dump(),
              R"({"ad_platform":"Mediation","value":0.0125,"currency":"USD"})");
    EXPECT_TRUE(lines[1]["params"]["value"].is_number_float());
}

TEST_F(AnalyticsTest, ALongSessionKeepsTheLatestEventsInMemoryAndAllInTheFile) {
    RecordingAnalytics analytics(log);
    // Built without a writer, so the line count at the end covers the analytics events alone.
    RecordingAttribution attribution;
    // Enough events to pass the limit several times, with 7 extra so that the total is not a round
    // multiple. If the limit were 100, there would be 507 events, between 100 and 199 of them
    // kept, and the last level would be 506.
    const int total = static_cast<int>(5 * kKeptRecordedEvents) + 7;
    for (int i = 0; i < total; ++i) {
        analytics.LogEvent("level_start", {{"level", i}});
        attribution.SendEvent("level_" + std::to_string(i));
        attribution.LogAdRevenue(AdRevenue{});
    }
    for (std::size_t kept :
         {analytics.events().size(), attribution.events().size(), attribution.revenues().size()}) {
        // The list may grow past the limit before old entries are dropped, but must stay below
        // twice the limit.
        EXPECT_GE(kept, kKeptRecordedEvents);
        EXPECT_LT(kept, 2 * kKeptRecordedEvents);
    }
    // The newest last, in order.
    EXPECT_EQ(std::get<long long>(analytics.events().back().Find("level")->value), total - 1);
    EXPECT_EQ(attribution.events().back().name, "level_" + std::to_string(total - 1));
    const auto& events = analytics.events();
    // Checking the neighbour too shows that entries are dropped from the old end and the recent
    // ones stay contiguous.
    EXPECT_EQ(std::get<long long>(events[events.size() - 2].Find("level")->value), total - 2);
    EXPECT_EQ(ReadLines(data.File("analytics.jsonl")).size(), static_cast<std::size_t>(total));
}

TEST_F(AnalyticsTest, BadNamesAndScriptedFailuresAreDroppedWithOneErrorEach) {
    LogCapture capture;
    RecordingAnalytics analytics(log);
    analytics.LogEvent("");
    analytics.LogEvent("1st_event");
    analytics.LogEvent("has space");
    // One bad parameter name drops the whole event, not just that parameter.
    analytics.LogEvent("fine", {{"bad-name", 1}});
    analytics.LogEvent(std::string(41, 'a'));
    // The switch refuses a single event, so the next one is recorded. With the five bad names
    // above this makes the six errors counted below.
    analytics.FailNext();
    analytics.LogEvent("refused");
    analytics.LogEvent("accepted");
    EXPECT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.events()[0].name, "accepted");
    int errors = 0;
    for (const auto& line : capture.lines()) errors += line.level == LogLevel::Error ? 1 : 0;
    EXPECT_EQ(errors, 6);
}

TEST_F(AnalyticsTest, AttributionEventsAndAdRevenueRecords) {
    sdktest::TraceRecorder trace;
    RecordingAttribution attribution(log);
    attribution.SendEvent("af_inters_call_show");
    attribution.SendEvent("af_purchase", {{"af_revenue", "1.99"}});
    AdRevenue record;
    record.monetizationNetwork = "Sim Exchange";
    record.mediationNetwork = MediationNetwork::MediationSdk;
    record.revenue = 0.0125;
    // The revenue field is a number, while the additional parameters are text pairs. The same
    // amount therefore appears in the file both as 0.0125 and as "0.0125".
    record.additionalParameters = {{"ad_platform", "mediation"}, {"value", "0.0125"}};
    attribution.LogAdRevenue(record);

    // Ad revenue is kept in a list of its own and does not appear among the event names.
    EXPECT_EQ(attribution.names(),
              (std::vector<std::string>{"af_inters_call_show", "af_purchase"}));
    ASSERT_EQ(attribution.revenues().size(), 1u);
    EXPECT_EQ(attribution.revenues()[0].additionalParameters[1].second, "0.0125");

    const auto traced = trace.OfKind("attribution");
    // The trace and the file do hold both kinds, so the two events and the revenue record make
    // three entries, with the revenue last.
    ASSERT_EQ(traced.size(), 3u);
    EXPECT_EQ(traced[0], (json{{"event", "af_inters_call_show"}, {"params", json::object()}}));
    EXPECT_EQ(traced[2]["event"], "ad_revenue");
    EXPECT_EQ(traced[2]["mediation"], "mediation_sdk");
    EXPECT_EQ(traced[2]["params"]["value"], "0.0125");

    const auto lines = ReadLines(data.File("analytics.jsonl"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2]["service"], "attribution");
    EXPECT_EQ(lines[2]["revenue"], 0.0125);
    EXPECT_EQ(lines[2]["params"].dump(), R"({"ad_platform":"mediation","value":"0.0125"})");
}

TEST_F(AnalyticsTest, AnUnwritableFileLogsOnceAndEventsStillRecord) {
    // A path under a plain file cannot be opened, whoever runs the test.
    testing::WriteWhole(data.File("plain"), "x");
    // Replaces the fixture's writer before the service is built, so both events go through the
    // failing one.
    log = std::make_shared<JsonLinesWriter>(data.File("plain") + "/analytics.jsonl");
    LogCapture capture;
    RecordingAnalytics analytics(log);
    analytics.LogEvent("one");
    analytics.LogEvent("two");
    EXPECT_EQ(analytics.events().size(), 2u);
    EXPECT_TRUE(log->failed());
    // Two events meet the same unusable file, but the error is logged once and not per event.
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "analytics.jsonl"), 1);
}

TEST(SocialTest, InitCompletesOnALaterFrameAndActivationNeedsIt) {
    ScopedTestDispatcher frames;
    SimulatedSocial social;
    LogCapture capture;
    // Called before Init, this logs an error and does not count as an activation.
    social.ActivateApp();
    EXPECT_EQ(social.activations(), 0);
    EXPECT_EQ(capture.CountContaining(LogLevel::Error, "before the SDK was initialised"), 1);

    int completions = 0;
    std::vector<bool> shown;
    social.Init([&] { ++completions; }, [&](bool s) { shown.push_back(s); });
    // Both callbacks must run, and the clock check below shows that the second call did not start
    // a new wait: the total is one initSeconds, not two.
    social.Init([&] { ++completions; });  // a second call while starting waits for the same start
    frames.Frame();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(frames.RunUntil([&] { return completions == 2; }));
    EXPECT_NEAR(frames.now(), social.settings().initSeconds, 0.02);
    EXPECT_TRUE(social.IsInitialized());
    social.ActivateApp();
    EXPECT_EQ(social.activations(), 1);

    // The shown callback given to the first Init receives each change in order, once a frame has
    // run.
    social.SetGameShown(false);
    social.SetGameShown(true);
    frames.Frame();
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST(SocialTest, AScriptedInitFailureLeavesItUninitialised) {
    ScopedTestDispatcher frames;
    auto previous = Social::Install(std::make_unique<SimulatedSocial>());
    Analytics::RegisterScriptCommands();
    std::string error;
    ASSERT_TRUE(SdkScript::Run({"social", "fail-next", "init"}, error)) << error;
    EXPECT_FALSE(SdkScript::Run({"social", "fail-next", "launch"}, error));
    EXPECT_NE(error.find("known"), std::string::npos);
    bool done = false;
    // The completion callback runs even when the start fails, so a caller has to ask IsInitialized
    // to learn the outcome.
    Social::service().Init([&] { done = true; });
    EXPECT_TRUE(frames.RunUntil([&] { return done; }));
    EXPECT_FALSE(Social::service().IsInitialized());
    // Puts back the service that was installed before, since it is shared by the whole program.
    Social::Install(std::move(previous));
}

}  // namespace
}  // namespace tug
