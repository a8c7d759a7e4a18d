/*
 * Runs the two overlays as a per-frame pipeline: Update smooths the unscaled frame time, Label
 * assembles rectangle, style and text from the layout helpers, and LateUpdate passes the result to
 * GUI::Label. The frame-rate overlay formats its text inside Label, while the statistics overlay
 * formats it in Update and keeps it in statsText. Statistics pass through recorders_, which
 * OnEnable fills from the switches and OnDisable empties; a counter without an entry there has no
 * value, so its line is left out.
 */
#include "effects/overlays/overlay_components.h"

#include <unistd.h>

#include <fstream>
#include <string_view>

#include "engine/core/reflect.h"
#include "engine/platform/screen.h"
#include "engine/time/time.h"

namespace tug {

TUG_COMPONENT(FPSDisplay, Component)
TUG_COMPONENT(RenderStatsScript, Component)

void FPSDisplay::Reflect(TypeBuilder<FPSDisplay>& t) {
    t.field("color", &FPSDisplay::color);
}

void FPSDisplay::Update() {
    deltaTime = SmoothFrameTime(deltaTime, Time::unscaledDeltaTime());
}

OverlayLabel FPSDisplay::Label() const {
    OverlayLabel label;
    label.rect = FPSDisplayLayout::Label(Screen::width(), Screen::height());
    label.style.fontSize = FPSDisplayLayout::FontSize(Screen::height());
    label.style.alignment = TextAnchor::UpperRight;
    label.style.textColor = color;
    // The time scale is passed only to detect a pause; the frame time itself is unscaled and keeps
    // being smoothed while the game is stopped.
    label.text = FPSDisplayLayout::Text(deltaTime, Time::timeScale());
    return label;
}

void FPSDisplay::LateUpdate() {
    const OverlayLabel label = Label();
    GUI::Label(label.rect, label.text, label.style);
}

void RenderStatsScript::Reflect(TypeBuilder<RenderStatsScript>& t) {
    t.field("setPassCall", &RenderStatsScript::setPassCall)
        .field("drawCall", &RenderStatsScript::drawCall)
        .field("vertices", &RenderStatsScript::vertices)
        .field("triangles", &RenderStatsScript::triangles)
        .field("memory", &RenderStatsScript::memory)
        .field("GC", &RenderStatsScript::GC)
        .field("mainThread", &RenderStatsScript::mainThread)
        .field("isShowAOA", &RenderStatsScript::isShowAOA);
}

RenderStatsSwitches RenderStatsScript::Switches() const {
    // Positional initialisation: the order here must match the declaration order of
    // RenderStatsSwitches. All members are bool, so a swapped pair would still compile and show
    // the wrong statistic.
    return {setPassCall, drawCall, vertices, triangles, memory, GC, mainThread, isShowAOA};
}

void RenderStatsScript::OnEnable() {
    // The list is a snapshot of the switches. One turned on later gets no value until the
    // component is enabled again, whereas one turned off hides its line at the next Update,
    // because Text checks the current switches too.
    recorders_ = RenderStatsLayout::Recorders(Switches());
}

void RenderStatsScript::OnDisable() {
    recorders_.clear();
}

std::optional<std::int64_t> RenderStatsScript::Last(const char* counter) const {
    if (!reader_) return std::nullopt;
    for (const StatsRecorderInfo& recorder : recorders_) {
        // Wrapping one side in a string_view compares the characters; two plain pointers would
        // compare addresses. The names in Update must therefore match those in
        // RenderStatsLayout::Recorders exactly.
        if (std::string_view(recorder.counter) == counter) return reader_(recorder);
    }
    return std::nullopt;
}

void RenderStatsScript::Update() {
    deltaTime = SmoothFrameTime(deltaTime, Time::unscaledDeltaTime());
    RenderStatsValues values;
    values.setPassCalls = Last("SetPass Calls Count");
    values.drawCalls = Last("Draw Calls Count");
    values.vertices = Last("Vertices Count");
    values.triangles = Last("Triangles Count");
    values.systemMemoryBytes = Last("System Used Memory");
    values.gcMemoryBytes = Last("GC Reserved Memory");
    statsText = RenderStatsLayout::Text(deltaTime, Switches(), values);
}

OverlayLabel RenderStatsScript::Label() const {
    OverlayLabel label;
    label.rect = RenderStatsLayout::Label();
    label.style.fontSize = RenderStatsLayout::FontSize(Screen::height());
    label.style.alignment = TextAnchor::UpperLeft;
    label.style.textColor = RenderStatsLayout::TextColor();
    label.text = statsText;
    return label;
}

void RenderStatsScript::LateUpdate() {
    const OverlayLabel label = Label();
    GUI::Label(label.rect, label.text, label.style);
}

std::optional<std::int64_t> RenderStatsScript::ReadPlatformCounter(
    const StatsRecorderInfo& recorder) {
    const std::string_view counter = recorder.counter;
    if (counter == "SetPass Calls Count") return RenderStatistics::setPassCalls();
    if (counter == "Draw Calls Count") return RenderStatistics::drawCalls();
    if (counter == "Vertices Count") return RenderStatistics::vertices();
    if (counter == "Triangles Count") return RenderStatistics::triangles();
    if (counter == "System Used Memory") {
        // Resident pages of this process, from the kernel.
        std::ifstream statm("/proc/self/statm");
        long long pages = 0, resident = 0;
        // The first number is the total size and is read only to reach the second. Both count
        // pages, so 1000 resident pages of 4096 bytes give 4096000. A failed read falls through to
        // nullopt.
        if (statm >> pages >> resident) {
            return static_cast<std::int64_t>(resident) * sysconf(_SC_PAGESIZE);
        }
    }
    return std::nullopt;
}

}  // namespace tug
