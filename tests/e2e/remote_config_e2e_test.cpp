// The monetisation start-up chain in the real binary: a remote-configuration server on loopback,
// the player's consent, and the ad SDKs started only after both.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/e2e/trace_lines.h"
#include "tests/network_time/loopback_server.h"

namespace tug::e2e {
namespace {

// The steps of the chain in the order they happened, as "kind what".
std::vector<std::string> ChainSteps(const std::vector<nlohmann::json>& trace) {
    // Steps are pushed in trace order and kinds outside the chain are dropped, so the result can
    // be compared whole against an expected list.
    std::vector<std::string> out;
    for (const auto& j : trace) {
        const std::string kind = j["kind"];
        if (kind == "remote_config") {
            // A line that has a status shows it, as in "remote_config fetch success". One without
            // a status falls back to its changed flag and ends in "changed" or "same".
            out.push_back(kind + " " + j["event"].get<std::string>() + " " +
                          (j.contains("status") ? j["status"].get<std::string>()
                                                : std::string(j["changed"] ? "changed" : "same")));
        } else if (kind == "consent") {
            const std::string event = j["event"];
            // The member that holds the detail depends on the event: "choice" and "form" each have
            // a member of their own name, and any other event is read from "status". An update
            // therefore gives "consent update Required".
            const char* member = event == "choice" ? "choice" : event == "form" ? "form" : "status";
            out.push_back(kind + " " + event + " " + j[member].get<std::string>());
        } else if (kind == "ads_start") {
            out.push_back(kind + " " + j["step"].get<std::string>());
        } else if (kind == "log") {
            const std::string text = j["text"];
            // The log kind carries unrelated texts too, so just these three pass. A rfind at
            // position 0 is a prefix test, which leaves the endings of the last two free to vary.
            if (text == "Firebase is ready!" || text.rfind("Remote data loaded", 0) == 0 ||
                text.rfind("Google Mobile Ads consent updated", 0) == 0) {
                // The text is cut at its first " (", which drops a bracketed detail that would tie
                // the expected list to one run. Without a bracket, find gives npos and substr
                // keeps the whole text.
                out.push_back("log " + text.substr(0, text.find(" (")));
            }
        }
    }
    return out;
}

// The kind is tested first because && stops there for other lines, and a const json object must
// not be indexed by a key it lacks.
int AdRequests(const std::vector<nlohmann::json>& trace, const std::string& format) {
    int n = 0;
    for (const auto& j : trace) {
        if (j["kind"] == "ad" && j["event"] == "request" && j["format"] == format) ++n;
    }
    return n;
}

// The last write in the trace wins. Strings come back bare and other types as their JSON text, so
// a number 12 reads "12". A key with no write gives "(not written)", which keeps it apart from a
// key written as an empty string.
std::string PrefValue(const std::vector<nlohmann::json>& trace, const std::string& key) {
    std::string value = "(not written)";
    for (const auto& j : trace) {
        if (j["kind"] == "pref" && j.value("key", "") == key && j.contains("value")) {
            value = j["value"].is_string() ? j["value"].get<std::string>() : j["value"].dump();
        }
    }
    return value;
}

TEST(RemoteConfigE2eTest, FetchFromLoopbackThenConsentThenTheAdSdks) {
    // The counter is atomic because the handler runs on a thread of the server while the test
    // thread reads it.
    std::atomic<int> asks{0};
    loopback::LoopbackHttpServer server([&](httplib::Server& s) {
        s.Get("/config.json", [&](const httplib::Request&, httplib::Response& res) {
            ++asks;
            // The body covers the conversions checked below: a boolean, a number with a fraction,
            // a present but empty string, and banner_ad_on_off left out altogether.
            res.set_content(R"({"inter_ad_on_off": true, "inter_ad_capping_time": 12.9,
                                "collap_ad_id": "", "time_refresh_banner": 40})",
                            "application/json");
        });
    });
    TempDir dir;
    // A player in the EEA who grants consent on the form.
    WriteText(dir.file("run.script"), "0 sdk consent region eea\n0 sdk consent choose grant\n");
    // RunTug returns once the process has ended, so the trace is complete and the request count
    // final when they are read. The server is a local of the test and outlives the run.
    ProcessResult r = RunTug({"--headless", "--seconds", "8", "--seed", "3", "--data-dir",
                              dir.file("data"), "--remote-config", server.url("/config.json"),
                              "--script", dir.file("run.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(asks.load(), 1) << "one fetch per start-up";

    const auto trace = TraceLines(dir.file("trace"));
    // Comparing the whole list makes a missing, repeated or reordered step fail. The three
    // ads_start steps have to come after both the activated configuration and the obtained
    // consent.
    EXPECT_EQ(ChainSteps(trace), (std::vector<std::string>{
                                     "log Firebase is ready!",
                                     "remote_config fetch success",
                                     "remote_config activate changed",
                                     "log Remote data loaded and ready",
                                     "consent update Required",
                                     "consent form consent",
                                     "consent choice grant",
                                     "log Google Mobile Ads consent updated: Obtained",
                                     "ads_start mediation",
                                     "ads_start ad_network",
                                     "ads_start app_open",
                                 }));
    // 12.9 is stored as 12: the fraction is cut off, where rounding would give 13. Booleans are
    // stored as 1 and 0.
    EXPECT_EQ(PrefValue(trace, "inter_ad_capping_time"), "12");
    EXPECT_EQ(PrefValue(trace, "inter_ad_on_off"), "1");
    EXPECT_EQ(PrefValue(trace, "banner_ad_on_off"), "0") << "absent from the server: off";
    // An empty string from the server is still a write, so this differs from "(not written)".
    EXPECT_EQ(PrefValue(trace, "collap_ad_id"), "");
    EXPECT_EQ(PrefValue(trace, "time_refresh_banner"), "40");
    EXPECT_GE(AdRequests(trace, "interstitial"), 1);
    EXPECT_GE(AdRequests(trace, "app_open"), 1);
}

// With a failed fetch the chain ends at the failure line: no activation, no consent step, no ad
// start. The loading screen must still lead to the home screen.
TEST(RemoteConfigE2eTest, NoServerAnsweringMeansNoConsentAndNoAdSdk) {
    TempDir dir;
    // A stored copy from an earlier run asks for a 2 s loading bar; the bar starts before the
    // copy is loaded and keeps its start-up length (6 s).
    ASSERT_EQ(
        RunTug({"prefs", "set", "--int", "time_load_startapp", "2", "--data-dir", dir.file("data")})
            .exitCode,
        0);
    // The run uses the folder the prefs command has just written, so the stored 2 is there at
    // start-up. Its 11 s have to outlast the arrival of the home screen, or no Home line would be
    // in the trace.
    ProcessResult r =
        RunTug({"--headless", "--seconds", "11", "--seed", "3", "--data-dir", dir.file("data"),
                "--remote-config", loopback::UnusedLoopbackUrl(), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto trace = TraceLines(dir.file("trace"));
    EXPECT_EQ(ChainSteps(trace),
              (std::vector<std::string>{"log Firebase is ready!", "remote_config fetch failure"}));
    for (const char* format : {"interstitial", "rewarded", "mrec", "app_open"}) {
        EXPECT_EQ(AdRequests(trace, format), 0) << format;
    }
    // A failed fetch writes nothing for this key, unlike a successful one, where an absent key is
    // stored as off.
    EXPECT_EQ(PrefValue(trace, "inter_ad_on_off"), "(not written)");
    // The start value of -1 makes the check below fail when the home screen is not reached.
    double home = -1.0;
    for (const auto& j : trace) {
        if (j["kind"] == "screen" && j["name"] == "Home") home = j["t"];
    }
    // A bar of 2 s would bring the home screen about 4 s earlier, near 6 s, so the bound of 10 s
    // tells the two lengths apart.
    EXPECT_GE(home, 10.0) << "6 s of bar, then the pause, the wait and the transition";
}

}  // namespace
}  // namespace tug::e2e
