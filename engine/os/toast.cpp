/*
 * Queues messages and lets them expire one after another; the subclasses differ in how they
 * announce a new one, as a log line or as a record.
 */
#include "engine/os/toast.h"

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/time/time.h"

namespace tug {

float ToastSeconds(ToastLength length) {
    return length == ToastLength::Long ? 3.5f : 2.0f;
}

void Toasts::Show(std::string text, ToastLength length) {
    if (text.empty()) return;
    ActiveToast toast{std::move(text), length, ToastSeconds(length)};
    Trace::Emit("toast", {{"text", toast.text}});
    Announce(toast);
    queue_.push_back(std::move(toast));
}

void Toasts::Update(float realSeconds) {
    // The negated comparison turns away NaN as well as zero and negative times.
    if (!(realSeconds > 0.0f)) return;
    // Time left over when one toast ends goes to the next.
    while (!queue_.empty() && realSeconds > 0.0f) {
        ActiveToast& front = queue_.front();
        if (front.remaining > realSeconds) {
            front.remaining -= realSeconds;
            return;
        }
        // With 0.5 s and 2.0 s left in the queue, an update of 1.0 s removes the first and leaves
        // the second 1.5 s.
        realSeconds -= front.remaining;
        queue_.pop_front();
    }
}

void DesktopToasts::Announce(const ActiveToast& toast) {
    Log::Infof("Toast: {}", toast.text);
}

void TestToasts::Announce(const ActiveToast& toast) {
    shown_.push_back({Time::frameCount(), toast.text, toast.length});
}

}  // namespace tug
