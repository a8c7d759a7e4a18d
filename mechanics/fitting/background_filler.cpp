/*
 * Sizes the background sprite to the view and records how much narrower than the design the screen
 * is. The ratio is settled before the camera is looked up, so it is published even when the sprite
 * cannot be stretched.
 */
#include "mechanics/fitting/background_filler.h"

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/platform/screen.h"
#include "mechanics/fitting/visible_area.h"

namespace tug {

TUG_COMPONENT(BackgroundFiller, Component)

void BackgroundFiller::Awake() {
    spriteRenderer = GetComponent<SpriteRenderer>();
    Fit();
}

void BackgroundFiller::Fit() {
    // A stored width of 0 marks the first fit, which leaves a ratio set by an earlier filler in
    // place.
    const bool refit =
        screenWidth_ != 0 && (screenWidth_ != Screen::width() || screenHeight_ != Screen::height());
    screenWidth_ = Screen::width();
    screenHeight_ = Screen::height();
    const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    if (aspect < kDesignAspect) {
        // A 1080 x 2400 screen has aspect 0.45, which gives 0.8.
        BalanceRatio = aspect / kDesignAspect;
    } else if (refit) {
        BalanceRatio.reset();
    }

    if (!fitting_detail::VisibleHalfExtents(screenSize)) {
        Log::Warning("BackgroundFiller on '" + name() + "' found no main camera; not stretched");
        return;
    }
    if (SpriteRenderer* sprite = spriteRenderer.get()) {
        sprite->size = {2.0f * screenSize.x, 2.0f * screenSize.y};
    } else {
        Log::Warning("BackgroundFiller on '" + name() + "' has no SpriteRenderer to stretch");
    }
}

}  // namespace tug
