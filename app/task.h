#pragma once
// A completion flag shared between an asynchronous operation and the code polling it.
#include <memory>

namespace tug {

class Task {
  public:
    Task() : state_(std::make_shared<State>()) {}
    bool IsCompleted() const { return state_->completed; }
    bool IsFaulted() const { return state_->faulted; }
    void Complete() { state_->completed = true; }
    void Fail() {
        state_->faulted = true;
        state_->completed = true;
    }

  private:
    struct State {
        bool completed = false;
        bool faulted = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace tug
