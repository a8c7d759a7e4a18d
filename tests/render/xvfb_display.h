#pragma once
// A display for window tests: $DISPLAY when it is set, else a private Xvfb started for the test
// program on a display number Xvfb picks itself (-displayfd), stopped when the program ends.
#include <gtest/gtest.h>

#include <string>

#include <sys/types.h>

namespace tug::testing {

class XvfbDisplay {
  public:
    /// Starts Xvfb once per process when there is no display. Call from SetUpTestSuite.
    static XvfbDisplay& Ensure();
    /// Stops a started Xvfb (after every window is closed). Call from TearDownTestSuite.
    static void Release();

    bool available() const { return available_; }
    /// Why no display is available (for GTEST_SKIP or a failure message).
    const std::string& reason() const { return reason_; }
    /// True when Xvfb is not installed: the one case where window tests skip.
    bool missingXvfb() const { return missingXvfb_; }

  private:
    void Start();
    void Stop();

    bool available_ = false;
    bool missingXvfb_ = false;
    std::string reason_;
    pid_t pid_ = -1;
};

/// Keeps the desktop's window-system libraries loaded for the rest of the process, for tests
/// that open windows in process: the leak checker can then still name the allocations those
/// libraries keep (see the sanitizer suppressions) when the program ends.
void PinWindowSystemLibraries();

/// Base of fixtures that need a display: one for the whole suite, started when missing; a test
/// is skipped when Xvfb is not installed and fails when no display can be had. A fixture that
/// adds to SetUp calls DisplayTest::SetUp() first and returns when the test was skipped or failed.
template <class Base = ::testing::Test>
class DisplayTest : public Base {
  protected:
    static void SetUpTestSuite() { XvfbDisplay::Ensure(); }
    static void TearDownTestSuite() { XvfbDisplay::Release(); }
    void SetUp() override {
        const XvfbDisplay& display = XvfbDisplay::Ensure();
        if (!display.available()) {
            if (display.missingXvfb()) GTEST_SKIP() << display.reason();
            FAIL() << display.reason();
        }
        Base::SetUp();
    }
    /// After DisplayTest::SetUp in a fixture's own SetUp: false when the test cannot go on.
    bool HaveDisplay() const { return !this->IsSkipped() && !this->HasFailure(); }
};

}  // namespace tug::testing
