// Levels 1 to 5 played in a row by their solutions, from the home screen of a fresh install, in
// the real window at phone resolutions, one case per resolution so that ctest runs them side by
// side. The display is smaller than a phone, so the window opens scaled to fit, keeping the shape.
//
// The solutions (content/solutions/level_NN.script) give raw points on the 540 x 960 screen. A
// level is drawn at one scale about its origin, so a point maps from one screen to another
// through the level's origin and one scale factor; both are read from where the game itself puts
// two objects of level 1, in short headless runs at each size. A headless run of the whole chain
// at the window's size then gives the moment each level is won, and the window run presses NEXT
// shortly after each of those moments.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"
#include "tests/render/colour_check.h"
#include "tests/render/png_reader.h"
#include "tests/render/xvfb_display.h"

namespace tug::e2e {
namespace {

constexpr int kSeed = 5;
constexpr int kLevels = 5;
constexpr int kReferenceWidth = 540;
constexpr int kReferenceHeight = 960;
/// The interface canvases are laid out on 1080 x 1920 and scaled to the screen's width.
constexpr double kCanvasWidth = 1080.0;
constexpr double kCanvasHeight = 1920.0;
/// Level01/Gameplay/Ground lies this many world units below the level's origin, and
/// Level01/Gameplay/BasketRight at (2.25, -3.0); BasketLeft is at (0.75, -3.0).
constexpr double kGroundDepth = 3.75;
constexpr double kBasketX = 2.25, kBasketY = -3.0, kBasketLeftX = 0.75;

/// From a button press to the tap on the level's start object (the white screen is clear).
constexpr double kTapDelay = 1.5;
/// The solutions wait 3 s after the start tap; the field is up 1.7 s after it.
constexpr double kFieldWait = 2.0;
/// From the tap on the rating panel's backdrop (above the panel: it sends the panel away) to the
/// tap on level 2's start object, once the panel has slid down.
constexpr double kRateDismiss = 1.0;
/// From the press on NEXT that brings the bonus offer to the press on its "NO, THANKS".
constexpr double kOfferDelay = 1.5;
/// Gaps in the headless chain, whose wins are measured: generous.
constexpr double kMeasureGap = 8.0;
/// From a win seen headless to the press on NEXT in the window (frame times vary there).
constexpr double kAfterWin = 1.2;
/// From the last win to the picture of the completion screen (the white has faded by then).
constexpr double kCompletionShot = 1.3;

constexpr const char* kPlay = R"(click "[Root]/PlayButton")";
constexpr const char* kNext = R"(click "[Root]/Interface/ButtonComplete")";
constexpr const char* kNoThanks = R"(click "[Root]/Interface/ScreenBonusLevel/NoThanksButton")";
/// Where the rating panel's backdrop is tapped, as fractions of the screen.
constexpr double kBackdropX = 0.5, kBackdropY = 0.16;

struct Resolution {
    const char* name;
    int width;
    int height;
};

void PrintTo(const Resolution& r, std::ostream* os) {
    *os << r.name;
}

struct Point {
    double x = 0, y = 0;
};

// ---- scripts ----

using Step = ScriptStepText;

/// The steps of a script file with their absolute game times; comments, blank lines and `quit`
/// are dropped.
std::vector<Step> ReadSteps(const std::string& script) {
    std::vector<Step> out = ReadScriptSteps(script);
    std::erase_if(out, [](const Step& s) { return s.text == "quit"; });
    return out;
}

std::string Solution(int level) {
    char name[64];
    std::snprintf(name, sizeof name, "/content/solutions/level_%02d.script", level);
    return ReadText(std::string(TUG_SOURCE_DIR) + name);
}

/// The seconds a step keeps the pointer busy (a drag's length).
double Length(const Step& step) {
    static const std::regex over(R"(over\s+([0-9.]+)\s*$)");
    std::smatch m;
    return std::regex_search(step.text, m, over) ? std::stod(m[1]) : 0.0;
}

/// Where a level is on the screen: its origin in pixels (y down) and pixels per world unit.
struct LevelFrame {
    Point origin;
    double scale = 0;

    Point ToScreen(Point world) const {
        return {origin.x + world.x * scale, origin.y - world.y * scale};
    }
    Point ToWorld(Point screen) const {
        return {(screen.x - origin.x) / scale, (origin.y - screen.y) / scale};
    }
};

/// Rewrites every raw `X,Y` point of a step from one screen to another.
std::string MapPoints(const std::string& text, const LevelFrame& from, const LevelFrame& to) {
    static const std::regex point(R"((^|\s)(-?[0-9.]+),(-?[0-9.]+)(?=\s|$))");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), point);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const Point p = to.ToScreen(from.ToWorld({std::stod(m[2]), std::stod(m[3])}));
        char mapped[64];
        std::snprintf(mapped, sizeof mapped, "%.1f,%.1f", p.x, p.y);
        out +=
            text.substr(last, static_cast<std::size_t>(m.position(0)) - last) + m[1].str() + mapped;
        last = static_cast<std::size_t>(m.position(0) + m.length(0));
    }
    return out + text.substr(last);
}

/// The chain of levels 1..kLevels. `winAfter[n]`, when known, is how long level n + 1 takes
/// from its start press to its win; otherwise generous gaps are left.
struct Chain {
    std::vector<Step> steps;
    std::vector<double> starts;  // game time of each level's start press (Play, NEXT or NO THANKS)
    double end = 0;              // when the last level is won (or, unmeasured, a bound)
    double firstMove = 0;        // the first move of level 1
};

Chain BuildChain(const LevelFrame& from, const LevelFrame& to, int width, int height,
                 const std::vector<double>& winAfter) {
    Chain chain;
    auto add = [&chain](double t, std::string text) {
        chain.steps.push_back({t, std::move(text)});
    };
    double press = 0;
    for (int level = 1; level <= kLevels; ++level) {
        const std::vector<Step> steps = ReadSteps(Solution(level));
        if (steps.size() < 3) {
            ADD_FAILURE() << "level " << level << "'s solution has no moves";
            return chain;
        }
        if (level == 1) {
            press = steps[0].time;
            add(press, kPlay);
        } else {
            add(press, kNext);
            // After every fourth level the bonus offer comes first; it is turned down.
            if ((level - 1) % 4 == 0) {
                press += kOfferDelay;
                add(press, kNoThanks);
            }
        }
        chain.starts.push_back(press);
        double tap = press + kTapDelay;
        if (level == 2) {
            // The rating panel opens with level 2's start screen and keeps presses from the
            // level while it is up: it is sent away first.
            char backdrop[64];
            std::snprintf(backdrop, sizeof backdrop, "tap %.1f,%.1f", width * kBackdropX,
                          height * kBackdropY);
            add(tap, backdrop);
            tap += kRateDismiss;
        }
        add(tap, steps[1].text);
        const double shift = tap + kFieldWait - steps[2].time;
        double busyUntil = tap;
        for (std::size_t i = 2; i < steps.size(); ++i) {
            const double t = steps[i].time + shift;
            add(t, MapPoints(steps[i].text, from, to));
            busyUntil = std::max(busyUntil, t + Length(steps[i]));
        }
        if (level == 1) chain.firstMove = tap + kFieldWait;
        const double next = winAfter.size() == static_cast<std::size_t>(kLevels)
                                ? press + winAfter[static_cast<std::size_t>(level - 1)] + kAfterWin
                                : busyUntil + kMeasureGap;
        chain.end = level == kLevels && winAfter.size() == static_cast<std::size_t>(kLevels)
                        ? press + winAfter[kLevels - 1]
                        : next;
        press = next;
    }
    return chain;
}

/// The script text of `steps`, in time order.
std::string Render(std::vector<Step> steps) {
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.time < b.time; });
    std::ostringstream script;
    script.setf(std::ios::fixed);
    script.precision(3);
    for (const Step& s : steps) script << s.time << " " << s.text << "\n";
    return script.str();
}

// ---- traces ----

std::vector<nlohmann::json> TraceLines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

struct Win {
    int level = 0;
    bool bonus = false;
    double t = 0;
};

std::vector<Win> Wins(const std::string& trace) {
    std::vector<Win> out;
    for (const auto& j : TraceLines(trace)) {
        if (j.value("kind", "") == "level_won")
            out.push_back({j.value("level", 0), j.value("bonus", false), j.value("t", 0.0)});
    }
    return out;
}

std::string Text(const std::vector<Win>& wins) {
    std::string out = "[";
    for (const Win& w : wins) out += (out.size() > 1 ? ", " : "") + std::to_string(w.level);
    return out + "]";
}

std::string ScreenArg(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

/// Level 1's origin and scale on a `width` x `height` screen, from a headless run that presses
/// on the level and on two fixed objects of its field.
bool MeasureLevelFrame(int width, int height, LevelFrame& frame, std::string& error) {
    TempDir dir;
    WriteText(dir.file("frame.script"), R"(11 click "[Root]/PlayButton"
13 tap "@[Root]/Level Root/Level01/StartScreen/StartButton"
15.5 press "@[Root]/Level Root/Level01"
+0.1 release
+0.1 press "@[Root]/Level Root/Level01/Gameplay/Ground"
+0.1 release
+0.1 press "@[Root]/Level Root/Level01/Gameplay/BasketRight"
+0.1 release
+0.1 quit
)");
    ProcessResult r = RunTug({"--headless", "--screen", ScreenArg(width, height), "--seed",
                              std::to_string(kSeed), "--data-dir", dir.path(), "--script",
                              dir.file("frame.script"), "--trace", dir.file("trace")});
    if (r.exitCode != 0) {
        error = "the level's frame could not be measured: " + r.err;
        return false;
    }
    std::vector<Point> downs;
    for (const auto& j : TraceLines(ReadText(dir.file("trace")))) {
        if (j.value("kind", "") == "input" && j.value("event", "") == "down")
            downs.push_back({j["x"].get<double>(), j["y"].get<double>()});
    }
    if (downs.size() < 3) {
        error = "the frame run pressed " + std::to_string(downs.size()) + " times, not 4";
        return false;
    }
    const Point origin = downs[downs.size() - 3], ground = downs[downs.size() - 2],
                basket = downs.back();
    frame = {origin, (ground.y - origin.y) / kGroundDepth};
    const Point expected = frame.ToScreen({kBasketX, kBasketY});
    if (!(frame.scale > 0) || std::abs(expected.x - basket.x) > 1.5 ||
        std::abs(expected.y - basket.y) > 1.5) {
        std::ostringstream why;
        why << "level 1 is not drawn at one scale about its origin at " << width << "x" << height
            << ": origin " << origin.x << "," << origin.y << ", scale " << frame.scale
            << ", basket at " << basket.x << "," << basket.y << " instead of " << expected.x << ","
            << expected.y;
        error = why.str();
        return false;
    }
    return true;
}

// ---- pictures ----

bool Near(Color32 a, Color32 b, int tolerance = 14) {
    return testing::ColourNear(a, b, tolerance);
}

std::string Hex(Color32 c) {
    return testing::ColourHex(c);
}

const Color32 kBlue{0x1E, 0x2A, 0x4A, 255}, kOrange{0xFF, 0x8A, 0x3D, 255},
    kGreen{0x3D, 0xBE, 0x7A, 255}, kWhite{255, 255, 255, 255};

/// The colour at a point of a picture, or magenta off the picture.
Color32 At(const Image& image, Point p) {
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {255, 0, 255, 255};
    return image.At(x, y);
}

/// A point of the interface canvas, given from its centre in canvas units (y up).
/// Where the in-game interface lies on a picture of the whole window: screens taller than 1:2
/// show the game in a centred band of that shape, and on screens wider than 9:16 the interface
/// follows the height instead of the width.
struct InterfaceFrame {
    double scale = 1.0;  ///< window pixels per canvas unit
    double top = 0.0;    ///< the band's first row
    double height = 0.0;
};

InterfaceFrame FrameOf(const Image& image) {
    InterfaceFrame f;
    f.height = std::min(static_cast<double>(image.height), 2.0 * image.width);
    f.top = (image.height - f.height) / 2.0;
    const bool wide = image.height * 9.0 < image.width * 16.0 - 1e-6;
    f.scale = wide ? f.height / kCanvasHeight : image.width / kCanvasWidth;
    return f;
}

/// A point of the home screen's canvas, which covers the whole window and follows its width, or
/// its height on screens wider than 9:16.
Point HomeCanvas(const Image& image, double x, double y) {
    const double s = std::min(image.width / kCanvasWidth, image.height / kCanvasHeight);
    return {image.width / 2.0 + x * s, image.height / 2.0 - y * s};
}

/// A point of the in-game interface's canvas.
Point Canvas(const Image& image, double x, double y) {
    const InterfaceFrame f = FrameOf(image);
    return {image.width / 2.0 + x * f.scale, f.top + f.height / 2.0 - y * f.scale};
}

int CountNear(const Image& image, int x0, int y0, int x1, int y1, Color32 colour) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
            if (Near(image.At(x, y), colour)) ++n;
        }
    }
    return n;
}

#define EXPECT_COLOUR(image, point, colour, what)                                        \
    do {                                                                                 \
        const Point p_ = (point);                                                        \
        const Color32 c_ = At(image, p_);                                                \
        EXPECT_TRUE(Near(c_, colour)) << what << " at " << p_.x << "," << p_.y << " is " \
                                      << Hex(c_) << ", not " << Hex(colour);             \
    } while (false)

// ---- the test ----

class PhoneWindowTest : public testing::DisplayTest<::testing::TestWithParam<Resolution>> {};

TEST_P(PhoneWindowTest, FiveLevelsInARowFromTheHomeScreen) {
    const Resolution& phone = GetParam();
    const std::string screen = ScreenArg(phone.width, phone.height);

    // The window's size: a first picture of the loading screen.
    TempDir probe;
    WriteText(probe.file("probe.script"),
              "0.2 screenshot " + probe.file("probe.png") + "\n+0 quit\n");
    ProcessResult opened =
        RunTug({"--screen", screen, "--seed", std::to_string(kSeed), "--data-dir", probe.path(),
                "--script", probe.file("probe.script")},
               30.0);
    ASSERT_EQ(opened.exitCode, 0) << opened.err;
    Image first;
    std::string error;
    ASSERT_TRUE(testing::ReadPngFile(probe.file("probe.png"), first, error)) << error;
    const int width = first.width, height = first.height;
    EXPECT_NEAR(static_cast<double>(width) / height,
                static_cast<double>(phone.width) / phone.height, 0.01)
        << "the " << width << "x" << height << " window does not keep the shape of " << screen;
    EXPECT_LE(height, phone.height);

    // Where level 1 is on the solutions' screen and in the window.
    LevelFrame reference, window;
    std::string referenceError, windowError;
    auto referenceRun = std::async(std::launch::async, [&] {
        return MeasureLevelFrame(kReferenceWidth, kReferenceHeight, reference, referenceError);
    });
    const bool windowMeasured = MeasureLevelFrame(width, height, window, windowError);
    ASSERT_TRUE(referenceRun.get()) << referenceError;
    ASSERT_TRUE(windowMeasured) << windowError;

    // The chain headless at the window's size, with room to spare: when each level is won.
    TempDir measure;
    const Chain loose = BuildChain(reference, window, width, height, {});
    std::vector<Step> looseSteps = loose.steps;
    looseSteps.push_back({loose.end, "quit"});
    const std::string looseScript = Render(looseSteps);
    WriteText(measure.file("chain.script"), looseScript);
    ProcessResult headless =
        RunTug({"--headless", "--screen", ScreenArg(width, height), "--seed", std::to_string(kSeed),
                "--data-dir", measure.path(), "--script", measure.file("chain.script"), "--trace",
                measure.file("trace")});
    const std::vector<Win> measured = Wins(ReadText(measure.file("trace")));
    ASSERT_EQ(headless.exitCode, 0) << headless.err << "\nlevels won: " << Text(measured);
    ASSERT_EQ(measured.size(), static_cast<std::size_t>(kLevels))
        << "headless at " << width << "x" << height << " the solutions won " << Text(measured)
        << "\n"
        << looseScript;
    std::vector<double> winAfter;
    for (int i = 0; i < kLevels; ++i) {
        winAfter.push_back(measured[static_cast<std::size_t>(i)].t -
                           loose.starts[static_cast<std::size_t>(i)]);
    }

    // The window run, with pictures of the home screen, level 1 in play and the last completion.
    TempDir dir;
    const Chain chain = BuildChain(reference, window, width, height, winAfter);
    std::vector<Step> steps = chain.steps;
    steps.push_back({chain.starts[0] - 0.05, "screenshot " + dir.file("home.png")});
    steps.push_back({chain.firstMove - 0.1, "screenshot " + dir.file("level.png")});
    const double last = chain.end + kCompletionShot;
    steps.push_back({last, "screenshot " + dir.file("complete.png")});
    steps.push_back({last, "quit"});
    const std::string script = Render(steps);
    WriteText(dir.file("window.script"), script);

    ProcessResult r =
        RunTug({"--screen", screen, "--seed", std::to_string(kSeed), "--data-dir", dir.path(),
                "--script", dir.file("window.script"), "--trace", dir.file("trace")},
               chain.end + 60.0);
    const std::vector<Win> won = Wins(ReadText(dir.file("trace")));
    ASSERT_EQ(r.exitCode, 0) << r.err << "\nlevels won: " << Text(won) << "\n" << script;
    ASSERT_EQ(won.size(), static_cast<std::size_t>(kLevels))
        << "in the window the solutions won " << Text(won) << "\n"
        << script;
    for (int i = 0; i < kLevels; ++i) {
        EXPECT_EQ(won[static_cast<std::size_t>(i)].level, i + 1);
        EXPECT_FALSE(won[static_cast<std::size_t>(i)].bonus);
    }

    Image home, level, complete;
    ASSERT_TRUE(testing::ReadPngFile(dir.file("home.png"), home, error)) << error;
    ASSERT_TRUE(testing::ReadPngFile(dir.file("level.png"), level, error)) << error;
    ASSERT_TRUE(testing::ReadPngFile(dir.file("complete.png"), complete, error)) << error;
    EXPECT_EQ(complete.width, width);
    EXPECT_EQ(complete.height, height);

    // The home screen: its background and the green PLAY button (left of its label).
    EXPECT_COLOUR(home, HomeCanvas(home, -480, 300), kBlue, "the home background");
    EXPECT_COLOUR(home, HomeCanvas(home, -230, -480), kGreen, "the PLAY button");

    // Level 1 in play: the deep blue around the field, its green ground and a white basket wall.
    EXPECT_COLOUR(level, window.ToScreen({-2.0, -1.5}), kBlue, "the level's background");
    EXPECT_COLOUR(level, window.ToScreen({-1.0, -3.75}), kGreen, "level 1's ground");
    EXPECT_COLOUR(level, window.ToScreen({kBasketLeftX, kBasketY}), kWhite, "level 1's basket");

    // The completion screen of level 5: the orange NEXT button (left of its label), the green
    // "LEVEL COMPLETE!" heading, and no white left over from the transition.
    EXPECT_COLOUR(complete, Canvas(complete, -260, 0), kOrange, "the NEXT button");
    const InterfaceFrame frame = FrameOf(complete);
    const double s = frame.scale;
    EXPECT_GT(CountNear(complete, 0, static_cast<int>(frame.top + 60 * s), complete.width,
                        static_cast<int>(frame.top + 260 * s), kGreen),
              static_cast<int>(2000 * s * s))
        << "the LEVEL COMPLETE! heading";
    EXPECT_COLOUR(complete, (Point{complete.width * 0.04, frame.top + frame.height * 0.96}), kBlue,
                  "the completion background");
}

const Resolution kResolutions[] = {
    {"1080x1920", 1080, 1920},
    {"1080x2340", 1080, 2340},
    {"1080x2400", 1080, 2400},
    {"1536x2048", 1536, 2048},
};

// On a screen narrower than 9:16 every level is shrunk to fit the width, so level 1 takes the
// same share of the width as on the 9:16 screen and its basket stays on the screen; on a screen
// taller than 1:2 the camera's letterbox band (as tall as the width allows at 1:2) shrinks it by
// the band's height as well.
TEST(LevelFittingTest, LevelOneKeepsItsShareOfTheWidthOnNarrowScreens) {
    LevelFrame reference;
    std::string error;
    ASSERT_TRUE(MeasureLevelFrame(kReferenceWidth, kReferenceHeight, reference, error)) << error;
    const double share = reference.scale / kReferenceWidth;
    for (const Resolution& phone : kResolutions) {
        if (phone.width * 16 >= phone.height * 9) continue;
        LevelFrame frame;
        ASSERT_TRUE(MeasureLevelFrame(phone.width, phone.height, frame, error)) << error;
        const double band = std::min(1.0, 2.0 * phone.width / phone.height);
        EXPECT_NEAR(frame.scale / phone.width, share * band, share * 0.01) << phone.name;
    }
}

std::string NameOf(const ::testing::TestParamInfo<Resolution>& info) {
    return std::string("Screen") + info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Phones, PhoneWindowTest, ::testing::ValuesIn(kResolutions), NameOf);

}  // namespace
}  // namespace tug::e2e
