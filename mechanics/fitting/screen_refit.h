#pragma once
// Fits the play area and the interface afresh to the screen as it is now: the gameplay camera,
// the background with the ratio that shrinks levels, and the canvases that follow the screen.
// Called when a level starts, so a level started after the window changed size is fitted to the
// new size; nothing changes while the screen keeps the size it was fitted to.
namespace tug {

void RefitScreen();

}  // namespace tug
