#pragma once
// SdkEvent: a service event the game subscribes handlers to, as the outside services offer them.
//
//   auto id = ads.interstitial.OnAdLoaded.Add([](const std::string& unit, const AdInfo&) {...});
//   ads.interstitial.OnAdLoaded.Remove(id);
//
// Handlers run in the order they were added; each added handler runs once per event, so adding
// the same function twice runs it twice. An event runs over a copy of the handler list: handlers
// added or removed by a handler take effect from the next event.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tug {

template <class... Args>
class SdkEvent {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    /// Adds `handler`; the returned id removes it. An empty handler is not added (returns 0).
    Id Add(Handler handler) {
        if (!handler) return 0;
        const Id id = nextId_++;
        handlers_.emplace_back(id, std::move(handler));
        return id;
    }
    /// False when no handler had that id.
    bool Remove(Id id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first == id) {
                handlers_.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() { handlers_.clear(); }
    std::size_t size() const { return handlers_.size(); }
    bool empty() const { return handlers_.empty(); }

    /// Runs every handler with `args`.
    void Invoke(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& entry : snapshot) entry.second(args...);
    }

  private:
    std::vector<std::pair<Id, Handler>> handlers_;
    Id nextId_ = 1;
};

}  // namespace tug
