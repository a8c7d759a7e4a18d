#pragma once
// A display for window tests: $DISPLAY when it is set, else a private Xvfb started for the test
// program on a display number Xvfb picks itself (-displayfd), stopped when the program ends.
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

}  // namespace tug::testing
