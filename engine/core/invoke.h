#pragma once
// Timed calls of a component's registered method by name (Component::Invoke and friends), run
// in the invoke phase of the frame on game time. They go on while the object is inactive and
// end when the component is destroyed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/time/time.h"
#include "engine/time/wake.h"

namespace tug {

struct MethodInfo;

class InvokeScheduler {
  public:
    /// Calls `method` of `target` at game time `due`, then every `repeat` seconds when above 0.
    void Schedule(Component* target, const MethodInfo* method, double due, float repeat,
                  std::int64_t frame);
    /// Cancels the pending calls of `target` to `name`, or all of them when `name` is empty.
    void Cancel(const Component* target, std::string_view name = {});
    bool IsInvoking(const Component* target, std::string_view name = {}) const;
    void Clear();
    int count() const;

    /// Runs the calls that are due, in the order they fall due within this frame.
    void Tick(const TimeState& state);
    /// Adds the game time of the earliest pending call.
    void AddWake(WakeTime& wake) const;

  private:
    struct Entry {
        Ref<Component> target;
        const MethodInfo* method = nullptr;
        double due = 0.0;
        float repeat = 0.0f;
        std::int64_t frame = 0;  // frame it was scheduled in; never runs in that frame
        bool live = true;
    };
    std::vector<Entry> entries_;
    int busy_ = 0;
    bool dirty_ = false;
};

}  // namespace tug
