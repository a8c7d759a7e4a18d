#pragma once
// Turns SDL events into platform events. Kept apart from Window so tests can feed it SDL events
// without a display.
#include <SDL.h>

#include <cstdint>

#include "engine/platform/platform_event.h"

namespace tug {

class SdlEventTranslator {
  public:
    /// Window size in points and drawable size in pixels; pointer positions are scaled by their
    /// ratio (HiDPI screens have more pixels than points).
    void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    /// Translates one SDL event into `out`; false when it means nothing to the game (other
    /// buttons, second fingers, mouse events synthesised from touches).
    bool Translate(const SDL_Event& event, PlatformEvent& out);

    /// True while the primary pointer is held.
    bool pointerHeld() const { return mouseHeld_ || fingerHeld_; }

  private:
    Vector2 FromPoints(float x, float y) const;
    Vector2 FromNormalised(float x, float y) const;

    int windowWidth_ = 1;
    int windowHeight_ = 1;
    int drawableWidth_ = 1;
    int drawableHeight_ = 1;
    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    SDL_FingerID finger_ = 0;
};

}  // namespace tug
