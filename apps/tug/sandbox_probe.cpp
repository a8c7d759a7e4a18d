/*
 * Logs presses, releases and pings under the probe's label, with the number of drag callbacks
 * counted between a press and its release.
 */
#include "apps/tug/sandbox_probe.h"

#include "engine/core/reflect.h"
#include "engine/log/log.h"

namespace tug {

TUG_COMPONENT(SandboxProbe, Component)

void SandboxProbe::Reflect(TypeBuilder<SandboxProbe>& t) {
    t.field("label", &SandboxProbe::label).method("Ping", &SandboxProbe::Ping);
}

void SandboxProbe::OnMouseDown() {
    // Restarting here makes the release report its own press's drags.
    dragTicks_ = 0;
    Log::Info(label + ": down");
}

void SandboxProbe::OnMouseUp() {
    Log::Infof("{}: up after {} drag ticks", label, dragTicks_);
}

void SandboxProbe::Ping() {
    Log::Info(label + ": ping");
}

void RegisterSandboxTypes() {
    TUG_USE_TYPE(SandboxProbe);
}

}  // namespace tug
