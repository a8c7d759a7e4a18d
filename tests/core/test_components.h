#pragma once
// Components shared by the core tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace tug::testing_core {

/// Names the test types so the linker keeps their registrations.
void RegisterCoreTestTypes();

/// Where recorders write "<object>.<hook>" lines.
std::vector<std::string>& Journal();

/// Records every lifecycle hook it receives.
class Recorder : public Component {
  public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
    void OnApplicationQuit() override { Note("Quit"); }

  private:
    void Note(const char* hook) { Journal().push_back(name() + "." + hook); }
};

/// Runs a function from its Update (to act "during a frame").
class Hook : public Component {
  public:
    std::function<void(Hook&)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

/// Fields of every built-in kind, and methods callable by name.
class Linker : public Component {
  public:
    static void Reflect(TypeBuilder<Linker>& t);

    enum class Mode { Off = 0, Slow = 1, Fast = 2 };

    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Mode mode = Mode::Off;
    Vector2 offset{};
    Vector3 point{};
    Quaternion turn{};
    Color tint{};
    std::vector<int> numbers;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    Ref<Linker> peer;
    Linker* raw = nullptr;
    std::vector<Ref<GameObject>> list;
    Event OnDone;
    std::shared_ptr<const Template> spawn;

    // Seen in Awake: fields must already be set.
    std::string seenInAwake;
    int calls = 0;
    int lastArg = 0;

    void Awake() override;
    void Ping() { ++calls; }
    void Add(int n) {
        ++calls;
        lastArg = n;
    }
};

}  // namespace tug::testing_core
