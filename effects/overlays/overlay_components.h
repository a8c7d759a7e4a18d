#pragma once
// The two developer overlays as scene components.
//
// Each keeps its smoothed frame time up to date every frame and says, through Label(), what it
// draws this frame: a rectangle in screen pixels from the top-left corner, a font size, the
// anchoring of the text, its colour and the text itself. The immediate-mode text overlay of the
// renderer draws these labels last, above everything else.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effects/overlays/overlay_text.h"
#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace tug {

template <class T>
class TypeBuilder;

enum class TextAnchor { UpperLeft, UpperRight };

/// One label of the text overlay.
struct OverlayLabel {
    Rect rect;
    int fontSize = 0;
    TextAnchor anchor = TextAnchor::UpperLeft;
    Color color = Color::white();
    std::string text;
};

/// The smoothed frame time and frame rate in the top-right corner ("Pause" while paused).
class FPSDisplay : public MonoBehaviour {
  public:
    static void Reflect(TypeBuilder<FPSDisplay>& t);
    /// Smooths the frame time (real time, so the rate shows what the player sees).
    void Update() override;
    /// What is drawn this frame, for the current screen size and time scale.
    OverlayLabel Label() const;

    float deltaTime = 0.0f;
    Color color = Color::white();
};

/// Rendering and memory statistics in the top-left corner.
class RenderStatsScript : public MonoBehaviour {
  public:
    /// Reads the last value of a platform counter; nullopt when the counter is not available.
    using CounterReader = std::function<std::optional<std::int64_t>(const StatsRecorderSpec&)>;

    static void Reflect(TypeBuilder<RenderStatsScript>& t);
    /// Where the counters are read from (the renderer's statistics in the app; none by default,
    /// so only the two frame lines show).
    void SetCounterReader(CounterReader reader) { reader_ = std::move(reader); }

    /// Starts a recorder for each switch that is on.
    void OnEnable() override;
    /// Releases them again.
    void OnDisable() override;
    /// Smooths the frame time and rebuilds `statsText`.
    void Update() override;
    OverlayLabel Label() const;
    /// The recorders running now.
    const std::vector<StatsRecorderSpec>& recorders() const { return recorders_; }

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

    CounterReader reader_;
    std::vector<StatsRecorderSpec> recorders_;
};

}  // namespace tug
