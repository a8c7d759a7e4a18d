#pragma once
// Event: an editor-bound, parameterless callback list. Persistent calls come from data (a target
// object, a component type and a registered method, optionally with one argument) and are
// resolved when the event is raised; listeners are added in code.
//
//   OnDone.AddListener([this] { ++count; });
//   OnDone.Invoke();   // persistent calls first, then listeners, each once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace tug {

class Event;
template <>
struct FieldCodec<Event>;

/// One call stored in data: `method` of the first `component` on `target`. The component
/// "GameObject" names the object itself (method "SetActive" with a bool argument).
struct PersistentCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    MethodArg arg;
};

class Event {
  public:
    /// Adds a code listener; returns its id for RemoveListener.
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    /// Removes the code listeners only; persistent calls stay.
    void RemoveAllListeners();
    /// Adds a persistent call in code (the same as one read from data).
    void AddPersistentCall(GameObject* target, std::string component, std::string method,
                           MethodArg arg = {});
    const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
    int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    /// Runs the persistent calls (skipping those whose target died), then the listeners, each
    /// once. Changes made to the event while it runs apply from the next Invoke.
    void Invoke();

  private:
    friend struct FieldCodec<Event>;
    std::vector<PersistentCall> persistent_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextId_ = 1;
};

/// Data form: [{"ref": "door", "component": "Door", "method": "Open", "arg": true}, ...]
/// ("path" may replace "ref"; "arg" is optional). Type, method, argument and target are checked
/// when the document is read.
template <>
struct FieldCodec<Event> {
    static void Read(const nlohmann::json& j, Event& out, LoadContext& ctx);
    /// Copies the persistent calls (targets inside the cloned tree remapped); listeners are not
    /// copied.
    static void Clone(Event& out, const Event& source, const CloneContext& ctx);
};

}  // namespace tug
