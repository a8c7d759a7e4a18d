#pragma once
// The two developer overlays as scene components.
//
// Each keeps its smoothed frame time up to date every frame and, after the frame's updates, hands
// its label to the renderer's immediate-mode text overlay (GUI::Label), which draws it last,
// above everything else. Label() says what is drawn: a rectangle in screen pixels from the
// top-left corner, the style (font size, anchoring, colour) and the text.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effects/overlays/overlay_text.h"
#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/render/render_system.h"

namespace tug {

template <class T>
class TypeBuilder;

/// One label of the text overlay.
struct OverlayLabel {
    Rect rect;
    GUIStyle style;
    std::string text;
};

/// The smoothed frame time and frame rate in the top-right corner ("Pause" while paused).
class FPSDisplay : public MonoBehaviour {
  public:
    static void Reflect(TypeBuilder<FPSDisplay>& t);
    /// Smooths the frame time (real time, so the rate shows what the player sees).
    void Update() override;
    /// Draws the label.
    void LateUpdate() override;
    /// The figures it shows change every frame.
    bool animating() const override { return true; }
    /// What is drawn this frame, for the current screen size and time scale.
    OverlayLabel Label() const;

    float deltaTime = 0.0f;
    Color color = Color::white();
};

/// Rendering and memory statistics in the top-left corner.
class RenderStatsScript : public MonoBehaviour {
  public:
    /// Reads the last value of a platform counter; nullopt when the counter is not available.
    using CounterReader = std::function<std::optional<std::int64_t>(const StatsRecorderInfo&)>;

    static void Reflect(TypeBuilder<RenderStatsScript>& t);
    /// The renderer's counters of the last frame (RenderStatistics) and the process's resident
    /// memory; the other counters are not available on this platform.
    static std::optional<std::int64_t> ReadPlatformCounter(const StatsRecorderInfo& recorder);
    /// Where the counters are read from (ReadPlatformCounter unless told otherwise).
    void SetCounterReader(CounterReader reader) { reader_ = std::move(reader); }

    /// Starts a recorder for each switch that is on.
    void OnEnable() override;
    /// Releases them again.
    void OnDisable() override;
    /// Smooths the frame time and rebuilds `statsText`.
    void Update() override;
    /// Draws the label.
    void LateUpdate() override;
    /// The figures it shows change every frame.
    bool animating() const override { return true; }
    OverlayLabel Label() const;
    /// The recorders running now.
    const std::vector<StatsRecorderInfo>& recorders() const { return recorders_; }

    bool setPassCall = false;
    bool drawCall = false;
    bool vertices = false;
    bool triangles = false;
    bool memory = false;
    bool GC = false;
    bool mainThread = false;
    bool isShowAOA = false;
    float deltaTime = 0.0f;
    std::string statsText;

  private:
    RenderStatsSwitches Switches() const;
    /// The last value of the running recorder of `counter`; nullopt when it is not running or
    /// not valid.
    std::optional<std::int64_t> Last(const char* counter) const;

    CounterReader reader_ = &RenderStatsScript::ReadPlatformCounter;
    std::vector<StatsRecorderInfo> recorders_;
};

}  // namespace tug
