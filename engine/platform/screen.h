#pragma once
// Screen: the size of the drawing surface in pixels, as game code reads it.
//
// The window sets it when it opens and on every resize; the headless runner and tests set it
// themselves. Cameras and canvases read it every frame, so a resize is followed at once.

namespace tug {

class Screen {
  public:
    /// Drawable width in pixels (not window points).
    static int width();
    /// Drawable height in pixels.
    static int height();
    /// Dots per inch of the display; 0 when unknown (headless).
    static float dpi();
    static bool fullScreen();

    /// Sets the drawable size in pixels; values below 1 are raised to 1.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetFullScreen(bool value);
};

}  // namespace tug
