#pragma once
// ServiceOperation: work a service finishes on a later frame. The game either waits on it in a
// routine (`WaitUntil([op] { return op->isDone(); })`) or adds a completion callback.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "sdk/dispatcher/dispatcher.h"

namespace tug {

template <class Result>
class ServiceOperation {
  public:
    using Callback = std::function<void(const Result&)>;

    bool isDone() const { return result_.has_value(); }
    /// The outcome; only meaningful once isDone().
    const Result& result() const { return *result_; }

    /// Runs `callback` with the outcome when it arrives; when it already has, on the next frame.
    void OnCompleted(Callback callback) {
        if (!callback) return;
        if (result_) {
            Dispatcher::main().Enqueue(
                [callback = std::move(callback), r = *result_] { callback(r); });
            return;
        }
        callbacks_.push_back(std::move(callback));
    }

    /// The service's side: records the outcome and runs the callbacks (once; later calls do
    /// nothing).
    void Complete(Result result) {
        if (result_) return;
        result_ = std::move(result);
        auto callbacks = std::move(callbacks_);
        callbacks_.clear();
        for (auto& callback : callbacks) callback(*result_);
    }

  private:
    std::optional<Result> result_;
    std::vector<Callback> callbacks_;
};

}  // namespace tug
