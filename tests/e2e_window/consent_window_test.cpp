// The consent form in the real window: a player in the EEA sees the form drawn over the game,
// and it waits for a press; the answer is given with the pointer (xdotool) on the drawn button,
// and ads come only after a grant.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "sdk/ad_views/ad_views.h"
#include "tests/e2e/run_process.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

namespace tug::e2e {
namespace {

constexpr const char* kConfig = R"({"banner_ad_on_off": true, "collap_ad_on_off": true})";
/// The form is up within a few seconds of the start; the picture is taken while it waits.
constexpr double kPictureAt = 8.0;
constexpr double kRunSeconds = 16.0;

/// The trace's lines of `kind` so far (a line being written may be cut: it is skipped).
std::vector<nlohmann::json> LinesOf(const std::string& path, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.value("kind", "") == kind) out.push_back(std::move(j));
    }
    return out;
}

bool FileExists(const std::string& path) {
    std::ifstream in(path);
    return in.good();
}

/// Runs `command` through the shell and returns what it printed.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

class ConsentWindowTest : public testing::DisplayTest<> {};

TEST_F(ConsentWindowTest, TheDrawnFormWaitsAndAPressOnConsentGrants) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
    }
    TempDir dir;
    WriteText(dir.file("config.json"), kConfig);
    WriteText(dir.file("run.script"), "0 sdk consent region eea\n" + std::to_string(kPictureAt) +
                                          " screenshot " + dir.file("form.png") + "\n");
    auto run = std::async(std::launch::async, [&dir] {
        return RunTug(
            {"--screen", "360x640", "--seconds", std::to_string(kRunSeconds), "--seed", "5",
             "--data-dir", dir.file("data"), "--remote-config", dir.file("config.json"), "--script",
             dir.file("run.script"), "--trace", dir.file("trace")},
            60.0);
    });
    // Wait for the picture taken while the form waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!FileExists(dir.file("form.png")) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the file is complete
    ASSERT_EQ(LinesOf(dir.file("trace"), "consent").size() >= 2, true)
        << "no consent update and form by the picture";
    EXPECT_TRUE(LinesOf(dir.file("trace"), "ad").empty()) << "an ad while the form waits";
    for (const auto& line : LinesOf(dir.file("trace"), "consent")) {
        EXPECT_NE(line.value("event", ""), "choice") << "the form answered itself: " << line.dump();
    }

    Image picture;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(dir.file("form.png"), picture, error)) << error;
    const AdViewLayout::Item form =
        AdViewLayout::ConsentFormItem(picture.width, picture.height, false);
    ASSERT_EQ(form.buttons.size(), 3u);
    const Rect grant = form.buttons[0].rect;
    const Rect refuse = form.buttons[1].rect;
    // The orange Consent button and the white middle of Do not consent, on the white card.
    const Color32 orange{255, 138, 61, 255};
    const Color32 at =
        picture.At(static_cast<int>(grant.x + 8), static_cast<int>(grant.center().y));
    EXPECT_TRUE(testing::ColourNear(at, orange, 12)) << testing::ColourHex(at);
    const Color32 white{255, 255, 255, 255};
    const Color32 card =
        picture.At(static_cast<int>(form.card.x + 10), static_cast<int>(form.card.center().y));
    EXPECT_TRUE(testing::ColourNear(card, white, 8)) << testing::ColourHex(card);
    EXPECT_LT(grant.yMax(), refuse.y);

    // Press the drawn Consent button where it is in the window.
    const std::string window = Shell("xdotool search --name '^Tug$' | head -n 1");
    ASSERT_FALSE(window.empty()) << "no game window found";
    std::ostringstream press;
    press << "xdotool mousemove --window " << std::stoul(window) << " "
          << static_cast<int>(grant.center().x) << " " << static_cast<int>(grant.center().y)
          << " mousedown 1 sleep 0.1 mouseup 1";
    ASSERT_EQ(std::system(press.str().c_str()), 0) << press.str();

    const ProcessResult r = run.get();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto consent = LinesOf(dir.file("trace"), "consent");
    const nlohmann::json* choice = nullptr;
    for (const auto& line : consent) {
        if (line.value("event", "") == "choice") choice = &line;
    }
    ASSERT_NE(choice, nullptr) << "the press did not answer the form";
    EXPECT_EQ((*choice)["choice"], "grant");
    EXPECT_GT((*choice)["t"].get<double>(), kPictureAt) << "answered before the press";
}

}  // namespace
}  // namespace tug::e2e
