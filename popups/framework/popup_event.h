#pragma once
// PopupEvent and the subscriber lists of the popup manager's three events.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tug::PopupSystem {

class BasePopup;

/// A handler of a popup event: takes the popup the event is about.
using PopupEvent = std::function<void(BasePopup*)>;

/// The handlers of one event, each under a key (usually the subscriber's instanceId()).
/// Subscribing a key twice keeps one handler and unsubscribing an absent key does nothing, so
/// both are safe to repeat.
class PopupEventList {
  public:
    /// Adds `handler` under `key`, after the ones already there; a key already subscribed keeps
    /// its handler.
    void Subscribe(std::uint64_t key, PopupEvent handler);
    void Unsubscribe(std::uint64_t key);
    bool IsSubscribed(std::uint64_t key) const;
    int count() const { return static_cast<int>(handlers_.size()); }

    /// Calls the handlers subscribed when the call starts, in subscription order (a handler
    /// that another one unsubscribes during the call is still called, as a delegate would).
    /// Nothing happens without subscribers.
    void Invoke(BasePopup* popup) const;

  private:
    std::vector<std::pair<std::uint64_t, PopupEvent>> handlers_;
};

}  // namespace tug::PopupSystem
