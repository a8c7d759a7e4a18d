#pragma once
// Toasts: short messages shown over the game for a moment.
//
// As on a phone, toasts are shown one at a time in the order they were asked for: the first in
// the queue is on screen and counts down; the rest wait. The window draws current(). Every toast
// is also written to the trace as "toast" with its "text". Advance with Update once a frame.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tug {

enum class ToastLength { Short, Long };

/// Seconds a toast stays on screen: 2 for Short, 3.5 for Long.
float ToastSeconds(ToastLength length);

struct ActiveToast {
    std::string text;
    ToastLength length = ToastLength::Short;
    /// Seconds left; only the first toast of the queue counts down.
    float remaining = 0.0f;
};

class Toasts {
  public:
    virtual ~Toasts() = default;

    /// Queues `text`; an empty text is ignored.
    void Show(std::string text, ToastLength length = ToastLength::Short);
    /// The toast on screen, or nullptr.
    const ActiveToast* current() const { return queue_.empty() ? nullptr : &queue_.front(); }
    /// Every toast not yet finished, the one on screen first.
    const std::deque<ActiveToast>& queue() const { return queue_; }
    /// Counts the toast on screen down by `realSeconds`; finished ones leave the queue.
    void Update(float realSeconds);
    void Clear() { queue_.clear(); }

  protected:
    /// Called once per toast when it is asked for.
    virtual void Announce(const ActiveToast& toast) = 0;

  private:
    std::deque<ActiveToast> queue_;
};

/// Writes a log line "Toast: <text>" and keeps the queue for the window to draw.
class DesktopToasts final : public Toasts {
  protected:
    void Announce(const ActiveToast& toast) override;
};

/// Records every toast asked for, with its frame.
class TestToasts final : public Toasts {
  public:
    struct Record {
        std::int64_t frame = 0;
        std::string text;
        ToastLength length = ToastLength::Short;
    };
    const std::vector<Record>& shown() const { return shown_; }

  protected:
    void Announce(const ActiveToast& toast) override;

  private:
    std::vector<Record> shown_;
};

}  // namespace tug
