#pragma once
// ValueEvent<T>: an event that hands a value to its code listeners (a slider's new value, a
// scroll view's new position). Calls wired in data are plain Event calls (fixed argument or
// none); they run first, then the listeners with the value.
//
//   slider->onValueChanged.AddListener([](float v) { volume = v; });
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/event.h"

namespace tug {

template <class T>
class ValueEvent {
  public:
    int AddListener(std::function<void(T)> listener) {
        const int id = nextId_++;
        listeners_.emplace_back(id, std::move(listener));
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    /// Removes the code listeners; the calls from data stay.
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    /// Runs the data calls, then each listener with `value`.
    void Invoke(T value) {
        calls.Invoke();
        if (listeners_.empty()) return;
        const auto listeners = listeners_;  // a listener may change the list
        for (const auto& [id, fn] : listeners) {
            if (fn) fn(value);
        }
    }

    /// Calls read from data (same form as an Event).
    Event calls;

  private:
    std::vector<std::pair<int, std::function<void(T)>>> listeners_;
    int nextId_ = 1;
};

template <class T>
struct FieldCodec<ValueEvent<T>> {
    static void Read(const nlohmann::json& j, ValueEvent<T>& out, LoadContext& ctx) {
        FieldCodec<Event>::Read(j, out.calls, ctx);
    }
    static void Clone(ValueEvent<T>& out, const ValueEvent<T>& source, const CloneContext& ctx) {
        FieldCodec<Event>::Clone(out.calls, source.calls, ctx);
    }
};

}  // namespace tug
