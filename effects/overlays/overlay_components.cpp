#include "effects/overlays/overlay_components.h"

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
    label.fontSize = FPSDisplayLayout::FontSize(Screen::height());
    label.anchor = TextAnchor::UpperRight;
    label.color = color;
    label.text = FPSDisplayLayout::Text(deltaTime, Time::timeScale());
    return label;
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
    return {setPassCall, drawCall, vertices, triangles, memory, GC, mainThread, isShowAOA};
}

void RenderStatsScript::OnEnable() {
    recorders_ = RenderStatsLayout::Recorders(Switches());
}

void RenderStatsScript::OnDisable() {
    recorders_.clear();
}

std::optional<std::int64_t> RenderStatsScript::Last(const char* counter) const {
    if (!reader_) return std::nullopt;
    for (const StatsRecorderSpec& spec : recorders_) {
        if (std::string_view(spec.counter) == counter) return reader_(spec);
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
    label.fontSize = RenderStatsLayout::FontSize(Screen::height());
    label.anchor = TextAnchor::UpperLeft;
    label.color = RenderStatsLayout::TextColor();
    label.text = statsText;
    return label;
}

}  // namespace tug
