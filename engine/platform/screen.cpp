/*
 * Keeps one shared record of the drawing surface, built on first use as 540 x 960 with unknown
 * dpi, which the static getters and setters read and write.
 */
#include "engine/platform/screen.h"

namespace tug {
namespace {

struct ScreenState {
    int width = 540;
    int height = 960;
    float dpi = 0.0f;
    bool fullScreen = false;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

int Screen::width() {
    return State().width;
}

int Screen::height() {
    return State().height;
}

float Screen::dpi() {
    return State().dpi;
}

bool Screen::fullScreen() {
    return State().fullScreen;
}

void Screen::SetSize(int width, int height) {
    // A 0 x 0 surface is stored as 1 x 1.
    State().width = width < 1 ? 1 : width;
    State().height = height < 1 ? 1 : height;
}

void Screen::SetDpi(float dpi) {
    State().dpi = dpi < 0.0f ? 0.0f : dpi;
}

void Screen::SetFullScreen(bool value) {
    State().fullScreen = value;
}

}  // namespace tug
