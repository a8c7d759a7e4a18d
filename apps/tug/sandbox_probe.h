#pragma once
// SandboxProbe: a component of the sandbox scenes that says in the log what reached it, so a
// developer (and the end-to-end tests) can see input, clicks and collisions arrive.
#include <string>

#include "engine/core/component.h"

namespace tug {

class SandboxProbe : public Component {
  public:
    std::string label = "probe";

    void OnMouseDown() override;
    void OnMouseDrag() override { ++dragTicks_; }
    void OnMouseUp() override;
    /// Bound to buttons in data.
    void Ping();

    static void Reflect(TypeBuilder<SandboxProbe>& t);

  private:
    int dragTicks_ = 0;
};

void RegisterSandboxTypes();

}  // namespace tug
