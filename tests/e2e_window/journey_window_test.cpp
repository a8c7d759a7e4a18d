// A new player's first minutes in the real window, acting only through visible controls (see
// journey.h): from a fresh start in the EEA, the settings opened from the home screen (music
// off, the privacy-options form) and from the pause popup (which is still there when they
// close), the toast of a rewarded ad that is not ready drawn on the screen, and the
// no-connection panel once the network is lost, taking every touch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/e2e_window/journey.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

namespace tug::e2e {
namespace {

constexpr const char* kSettings = "[PopupManager]/PopupRoot/PopupSettings/Content";
constexpr const char* kPause = "[PopupManager]/PopupRoot/PopupPause/Content";
constexpr const char* kLevelStart = "@[Root]/Level Root/Level01/StartScreen/StartButton";
constexpr const char* kSkip = "[Root]/Interface/HeaderIngame/SkipButton";

std::string In(const char* popup, const std::string& child) {
    return std::string(popup) + "/" + child;
}

std::vector<nlohmann::json> Lines(const std::string& trace, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.value("kind", "") == kind) out.push_back(std::move(j));
    }
    return out;
}

/// The popup show and hide events, as "show PopupPause" ...
std::vector<std::string> PopupEvents(const std::string& trace) {
    std::vector<std::string> out;
    for (const auto& j : Lines(trace, "popup"))
        out.push_back(j.value("event", "") + " " + j.value("name", ""));
    return out;
}

int CountNear(const Image& image, int x0, int y0, int x1, int y1, Color32 colour, int tol = 16) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
            if (testing::ColourNear(image.At(x, y), colour, tol)) ++n;
    return n;
}

const Color32 kWhite{255, 255, 255, 255}, kOrange{0xFF, 0x8A, 0x3D, 255};

class JourneyWindowTest : public testing::DisplayTest<> {};

TEST_F(JourneyWindowTest, SettingsPrivacyToastAndNoConnectionThroughVisibleControls) {
    TempDir dir;
    WriteText(dir.file("remote.json"), "{}");
    Journey j;
    j.Line("0 sdk consent region eea")
        .Line("+0 sdk consent choose grant")
        // Full-screen ads close by themselves after a second, as many test ads do.
        .Line("+0 sdk adnet auto-close 1")
        .Line("+0 sdk ads auto-close 1")
        // No rewarded video ever fills: SKIP says so in a toast.
        .Line("+0 sdk ads fill-rate 0 rewarded")
        // Home: the settings, music off, the privacy-options form, closed again.
        .Touch("[Root]/SettingsButton", 40.0)
        .Touch(In(kSettings, "Music/Toggle"))
        .Touch(In(kSettings, "Privacy"))
        .Line("+0.5 sdk consent choose dismiss")
        .Touch(In(kSettings, "Close"), 5.0)
        // The level's start screen: the pause popup, the settings over it, back to the pause.
        .Touch("[Root]/PlayButton", 5.0)
        .Touch("[Root]/Interface/Header/PauseButton")
        .Touch(In(kPause, "Settings"))
        .Line("+0.6 screenshot " + dir.file("over_pause.png"))
        .Touch(In(kSettings, "Close"))
        .Touch(In(kPause, "Resume"))
        // In play, SKIP with no rewarded video ready: the toast is drawn.
        .Line("+0 await \"" + std::string(kLevelStart).substr(1) + "\" within 10")
        .Line("+0.5 tap \"" + std::string(kLevelStart) + "\"")
        .Touch(kSkip)
        .Line("+0.4 screenshot " + dir.file("toast.png"))
        // The network is lost: the panel covers everything, and SKIP cannot be touched.
        .Line("+3 network off")
        .Line("+0.3 screenshot " + dir.file("offline.png"))
        .Line("+0.1 touch \"" + std::string(kSkip) + "\"")
        .Line("+0.5 quit");
    WriteText(dir.file("journey.script"), j.Script());

    ProcessResult r = RunTug({"--screen", "540x960", "--seed", "3", "--data-dir", dir.path(),
                              "--remote-config", dir.file("remote.json"), "--script",
                              dir.file("journey.script"), "--trace", dir.file("trace")},
                             150.0);
    const std::string trace = ReadText(dir.file("trace"));
    // The touch on SKIP must be refused: the panel is on top of it.
    ASSERT_EQ(r.exitCode, 2) << r.err << "\n" << j.Script();
    EXPECT_NE(r.err.find("covered by"), std::string::npos) << r.err;
    // The touch before the final quit is the one refused.
    const std::string script = j.Script();
    const auto touchLine = std::count(script.begin(), script.end(), '\n') - 1;
    EXPECT_NE(r.err.find(":" + std::to_string(touchLine) + ":"), std::string::npos)
        << "only the touch on SKIP may fail: " << r.err;

    // Music off: stored, and the music group at -80 dB.
    const auto settings = Lines(trace, "setting");
    ASSERT_EQ(settings.size(), 1u) << trace;
    EXPECT_EQ(settings[0].value("name", ""), "MUSIC");
    EXPECT_FALSE(settings[0].value("value", true));
    EXPECT_FLOAT_EQ(settings[0].value("decibels", 0.0f), -80.0f);
    ProcessResult prefs = RunTug({"prefs", "get", "KEY_SETTINGS", "--data-dir", dir.path()});
    EXPECT_EQ(prefs.exitCode, 0) << prefs.err;
    EXPECT_NE(prefs.out.find(R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})"), std::string::npos)
        << prefs.out;

    // The privacy-options form came up from the settings.
    bool privacyForm = false;
    for (const auto& c : Lines(trace, "consent"))
        privacyForm |= c.value("event", "") == "form" && c.value("form", "") == "privacy_options";
    EXPECT_TRUE(privacyForm) << trace;

    // The pause popup stayed while the settings were over it, and left only on Resume.
    const std::vector<std::string> expected = {"show PopupSettings", "hide PopupSettings",
                                               "show PopupPause",    "show PopupSettings",
                                               "hide PopupSettings", "hide PopupPause"};
    EXPECT_EQ(PopupEvents(trace), expected);

    bool toast = false;
    for (const auto& t : Lines(trace, "toast"))
        toast |= t.value("text", "") == "Ads not ready yet!";
    EXPECT_TRUE(toast);

    Image overPause, toastShot, offline;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(dir.file("over_pause.png"), overPause, error)) << error;
    ASSERT_TRUE(testing::ReadPngFile(dir.file("toast.png"), toastShot, error)) << error;
    ASSERT_TRUE(testing::ReadPngFile(dir.file("offline.png"), offline, error)) << error;
    const int w = toastShot.width, h = toastShot.height;
    const double s = w / 1080.0;  // canvas units to pixels

    // Over the pause popup only the settings card is drawn: the orange of its Close button
    // (600 x 140 canvas units), not that of the pause popup's Home button as well.
    const double closeArea = 600 * 140 * s * s;
    const int orangeOverPause = CountNear(overPause, 0, 0, w, h, kOrange);
    EXPECT_GT(orangeOverPause, closeArea * 0.7) << "the settings' Close button";
    EXPECT_LT(orangeOverPause, closeArea * 1.4) << "a second orange button: the pause popup's";

    // The toast: a dark box 420 canvas units above the bottom, with white text in it.
    const int boxTop = static_cast<int>(h - (420 + 120) * s),
              boxBottom = static_cast<int>(h - 420 * s);
    const int boxLeft = static_cast<int>(w / 2 - 410 * s),
              boxRight = static_cast<int>(w / 2 + 410 * s);
    EXPECT_GT(CountNear(toastShot, boxLeft, boxTop, boxRight, boxBottom,
                        Color32{0x2B, 0x2B, 0x3A, 255}, 24),
              (boxRight - boxLeft) * (boxBottom - boxTop) / 2)
        << "the toast's box";
    EXPECT_GT(CountNear(toastShot, boxLeft, boxTop, boxRight, boxBottom, kWhite, 40), 300 * s * s)
        << "the toast's text";

    // Offline: the panel's white card (840 x 640 canvas units) and its orange OK button
    // (480 x 140); everything else is dimmed under it.
    EXPECT_GT(CountNear(offline, 0, 0, w, h, kWhite, 10), 840 * 640 * s * s * 0.7) << "the card";
    EXPECT_GT(CountNear(offline, 0, 0, w, h, kOrange), 480 * 140 * s * s * 0.7) << "the OK button";
}

}  // namespace
}  // namespace tug::e2e
