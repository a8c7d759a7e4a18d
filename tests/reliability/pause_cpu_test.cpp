// The real game in a window under Xvfb: once its window loses focus or is minimized, it pauses
// and waits on events, using at most 2 % of one core.
//
// The unfocused time measured is 5 s; TUG_PAUSE_SECONDS sets a longer one (60 for the long run).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

#include "tests/reliability/child_process.h"
#include "tests/render/xvfb_display.h"
#include "tests/storage/temp_folder.h"

namespace tug::reliability {
namespace {

double PauseSeconds() {
    const char* text = std::getenv("TUG_PAUSE_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 5.0;
}

void SleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The top-level window whose title is `title`, or 0.
Window FindWindow(Display* display, const char* title) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (std::string(name) == title) found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// A window that is not mapped yet cannot take the focus; such errors must not end the test.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

enum class Away { FocusLost, Minimized };

void PrintTo(Away away, std::ostream* os) {
    *os << (away == Away::FocusLost ? "FocusLost" : "Minimized");
}

class PauseCpuTest : public ::testing::TestWithParam<Away> {
  protected:
    static void SetUpTestSuite() { tug::testing::XvfbDisplay::Ensure(); }
    static void TearDownTestSuite() { tug::testing::XvfbDisplay::Release(); }
};

TEST_P(PauseCpuTest, PausedGameUsesAtMostTwoPercentOfACore) {
    const auto& xvfb = tug::testing::XvfbDisplay::Ensure();
    if (!xvfb.available()) {
        if (xvfb.missingXvfb()) GTEST_SKIP() << xvfb.reason();
        FAIL() << xvfb.reason();
    }
    tug::testing::TempFolder data;
    ChildOptions options;
    options.env = BaseEnvironment();
    options.env["DISPLAY"] = std::getenv("DISPLAY");
    options.env["TUG_DATA_DIR"] = data.path();
    Child game(options);
    ASSERT_TRUE(game.started());

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XSetErrorHandler(IgnoreXErrors);
    Window window = 0;
    for (int i = 0; i < 300 && window == 0 && game.running(); ++i) {
        window = FindWindow(display, "Tug");
        if (window == 0) SleepSeconds(0.1);
    }
    ASSERT_NE(window, 0u) << "no game window\n" << game.err();
    // Only a mapped window can take the focus.
    XWindowAttributes attributes{};
    for (int i = 0; i < 100; ++i) {
        if (XGetWindowAttributes(display, window, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            break;
        }
        SleepSeconds(0.1);
    }
    ASSERT_EQ(attributes.map_state, IsViewable) << "the game window is not shown";

    // The game has focus, as it would under a window manager, and runs its frames.
    XSetInputFocus(display, window, RevertToNone, CurrentTime);
    XSync(display, False);
    SleepSeconds(2.0);
    const double runningStart = game.CpuSeconds();
    SleepSeconds(1.0);
    const double running = game.CpuSeconds() - runningStart;

    Window other = 0;
    if (GetParam() == Away::FocusLost) {
        // Another window takes the focus.
        other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(display, other);
        XSync(display, False);
        XSetInputFocus(display, other, RevertToNone, CurrentTime);
    } else {
        // What a window manager does on minimizing: the window is marked hidden.
        Atom state = XInternAtom(display, "_NET_WM_STATE", False);
        Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
        XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&hidden), 1);
    }
    XSync(display, False);
    SleepSeconds(1.0);  // the next frame sees the event and pauses

    const double seconds = PauseSeconds();
    const double pausedStart = game.CpuSeconds();
    SleepSeconds(seconds);
    const double paused = game.CpuSeconds() - pausedStart;
    ASSERT_TRUE(game.running()) << "the game ended\n" << game.err();
    game.Kill();
    if (other != 0) XDestroyWindow(display, other);
    XCloseDisplay(display);

    std::printf("running: %.3f s of CPU per second; paused: %.4f s over %.0f s (%.2f %%)\n",
                running, paused, seconds, 100.0 * paused / seconds);
    // The measure would have caught a game that kept running.
    EXPECT_GT(running, 0.02) << "the running game used " << running << " s of CPU in 1 s";
    EXPECT_LE(paused / seconds, 0.02) << "paused for " << seconds << " s, used " << paused
                                      << " s of CPU (running: " << running << " s per second)";
}

INSTANTIATE_TEST_SUITE_P(Away, PauseCpuTest, ::testing::Values(Away::FocusLost, Away::Minimized),
                         [](const ::testing::TestParamInfo<Away>& p) {
                             return p.param == Away::FocusLost ? "FocusLost" : "Minimized";
                         });

}  // namespace
}  // namespace tug::reliability
