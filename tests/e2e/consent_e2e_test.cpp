// Consent in the real binary, headless: a player in the EEA whose consent form stays on screen
// meets no ad of any format, through the home screen, a level and its completion, until the form
// is answered; a grant then brings the home screen's banner, a refusal keeps every ad away.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/e2e/trace_lines.h"

namespace tug::e2e {
namespace {

constexpr const char* kConfig = R"({"inter_ad_on_off": true, "banner_ad_on_off": true,
"collap_ad_on_off": true, "mrec_ad_on_off": true, "open_ad_on_off": true,
"banner_ad_MAX_on_off": true, "native_ad_on_off": true, "rate_on_off": true,
"mrec_ad_id": "0123456789abcdef"})";

/// When the held form is answered, in script time (which stands still while the script waits
/// for the home screen and plays level 1): after level 1 is won and its completion screen has
/// asked for the medium rectangle.
constexpr double kAnswerAt = 30.0;
constexpr double kRunSeconds = 70.0;

struct HeldFormCase {
    const char* name;
    const char* answer;
    bool adsAfter;
};

void PrintTo(const HeldFormCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentHeldFormTest : public ::testing::TestWithParam<HeldFormCase> {};

TEST_P(ConsentHeldFormTest, NoAdOfAnyFormatBeforeTheAnswer) {
    const HeldFormCase& c = GetParam();
    TempDir dir;
    WriteText(dir.file("config.json"), kConfig);
    WriteText(dir.file("run.script"), std::string("0 sdk consent region eea\n"
                                                  "0 sdk consent hold\n"
                                                  "0 await \"[Root]/PlayButton\"\n"
                                                  "+1 click \"[Root]/PlayButton\"\n"
                                                  "+0 solve\n") +
                                          std::to_string(kAnswerAt) + " sdk consent choose " +
                                          c.answer + "\n");
    ProcessResult r =
        RunTug({"--headless", "--seconds", std::to_string(kRunSeconds), "--seed", "5", "--data-dir",
                dir.file("data"), "--remote-config", dir.file("config.json"), "--script",
                dir.file("run.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto trace = TraceLines(dir.file("trace"));

    const auto* form = FindLine(trace, "consent", {{"event", "form"}, {"form", "consent"}});
    ASSERT_NE(form, nullptr) << "the consent form was never shown";
    ASSERT_NE(FindLine(trace, "level_won", {{"level", 1}}), nullptr)
        << "level 1 was not won while the form was up";
    const auto* choice = FindLine(trace, "consent", {{"event", "choice"}, {"choice", c.answer}});
    ASSERT_NE(choice, nullptr);
    const double answeredAt = (*choice)["t"];

    const auto* early = FindLine(trace, "ad", nlohmann::json::object());
    if (early != nullptr) {
        EXPECT_GE((*early)["t"].get<double>(), answeredAt)
            << "an ad before the consent choice: " << early->dump();
    }
    if (c.adsAfter) {
        EXPECT_NE(FindLine(trace, "ad", {{"event", "request"}}, answeredAt), nullptr)
            << "no ad SDK started after the grant";
    } else {
        EXPECT_EQ(CountLines(trace, "ad", nlohmann::json::object()), 0);
    }
}

TEST(ConsentHomeBannerTest, TheDelayedBannerWaitsForTheGrantThenIsAskedFor) {
    TempDir dir;
    WriteText(dir.file("config.json"), kConfig);
    // The home screen opens at about 10 s; its banner would come 5 s later.
    WriteText(dir.file("run.script"),
              "0 sdk consent region eea\n0 sdk consent hold\n25 sdk consent choose grant\n");
    ProcessResult r = RunTug({"--headless", "--seconds", "32", "--seed", "5", "--data-dir",
                              dir.file("data"), "--remote-config", dir.file("config.json"),
                              "--script", dir.file("run.script"), "--trace", dir.file("trace")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto trace = TraceLines(dir.file("trace"));
    const auto* home = FindLine(trace, "screen", {{"name", "Home"}});
    const auto* choice = FindLine(trace, "consent", {{"event", "choice"}});
    ASSERT_NE(home, nullptr);
    ASSERT_NE(choice, nullptr);
    const double answeredAt = (*choice)["t"];
    ASSERT_LT((*home)["t"].get<double>() + 5.0, answeredAt);
    const auto* first = FindLine(trace, "ad", nlohmann::json::object());
    ASSERT_NE(first, nullptr);
    EXPECT_GE((*first)["t"].get<double>(), answeredAt)
        << "an ad before the grant: " << first->dump();
    const auto* collapsible = FindLine(
        trace, "ad", {{"event", "request"}, {"sdk", "adnetwork"}, {"collapsible", "bottom"}});
    ASSERT_NE(collapsible, nullptr) << "the home screen's banner was never asked for";
    EXPECT_NEAR((*collapsible)["t"].get<double>(), answeredAt, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConsentHeldFormTest,
                         ::testing::Values(HeldFormCase{"Grant", "grant", true},
                                           HeldFormCase{"Refuse", "refuse", false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tug::e2e
