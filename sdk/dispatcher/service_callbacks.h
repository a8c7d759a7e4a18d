#pragma once
// ServiceCallbacks: how a stand-in service delivers its callbacks. Each goes through the
// process's dispatcher (Dispatcher::main()) and is dropped if the service is gone by then, so a
// test may replace a service while its work is still queued.
#include <functional>
#include <memory>

namespace tug {

class ServiceCallbacks {
  public:
    ServiceCallbacks() = default;
    ServiceCallbacks(const ServiceCallbacks&) = delete;
    ServiceCallbacks& operator=(const ServiceCallbacks&) = delete;

    /// Runs `work` on the next frame.
    void Post(std::function<void()> work) const;
    /// Runs `work` on the first frame at least `seconds` from now.
    void After(double seconds, std::function<void()> work) const;
    /// Drops everything posted so far.
    void CancelAll() { alive_ = std::make_shared<char>(0); }
    /// Seconds on the dispatcher's clock.
    double Now() const;

  private:
    std::function<void()> Guard(std::function<void()> work) const;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace tug
