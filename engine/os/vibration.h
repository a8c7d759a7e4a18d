#pragma once
// Vibration: the device's vibration motor.
//
// Whether the player allows vibration is the game's business; this service only performs (or,
// in tests, records) what it is asked. Every accepted request is also written to the trace as
// "vibrate" with its "ms".
#include <cstdint>
#include <vector>

namespace tug {

class Vibration {
  public:
    virtual ~Vibration() = default;

    /// Vibrates for `milliseconds` at `amplitude` (1 to 255, or -1 for the device's default);
    /// `cancel` stops a running vibration first. Durations of 0 or less do nothing.
    void Vibrate(long milliseconds, int amplitude = -1, bool cancel = false);
    /// Stops a running vibration.
    virtual void Cancel() {}
    /// True when the device has a motor.
    virtual bool hasVibrator() const = 0;

  protected:
    virtual void Perform(long milliseconds, int amplitude, bool cancel) = 0;
};

/// The desktop has no motor: requests are counted and traced, nothing else.
class DesktopVibration final : public Vibration {
  public:
    bool hasVibrator() const override { return false; }
    int requests() const { return requests_; }

  protected:
    void Perform(long, int, bool) override { ++requests_; }

  private:
    int requests_ = 0;
};

/// Records every request with its frame.
class TestVibration final : public Vibration {
  public:
    struct Request {
        std::int64_t frame = 0;
        long milliseconds = 0;
        int amplitude = -1;
        bool cancel = false;
    };
    bool hasVibrator() const override { return true; }
    void Cancel() override { ++cancels_; }
    const std::vector<Request>& requests() const { return requests_; }
    int cancels() const { return cancels_; }
    void Clear() {
        requests_.clear();
        cancels_ = 0;
    }

  protected:
    void Perform(long milliseconds, int amplitude, bool cancel) override;

  private:
    std::vector<Request> requests_;
    int cancels_ = 0;
};

}  // namespace tug
