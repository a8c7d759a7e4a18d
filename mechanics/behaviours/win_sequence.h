#pragma once
// The level-won sequence of the behaviours that win a level themselves (GiraffeEatGrass, Pants):
// touches blocked and the completion picture shown at once, then a white screen of 1 s after a
// 2 s delay, and at full white the guide line off, the level's end state, the recorded
// completion and the completion screen. The music is left as it is.
namespace tug::behaviours_detail {

/// Seconds of the white screen, and the wait before it starts.
inline constexpr float kWinWhiteDuration = 1.0f;
inline constexpr float kWinWhiteDelay = 2.0f;

/// Runs the sequence; its completion runs once, when the white mask is fully opaque.
void RunWinSequence();

}  // namespace tug::behaviours_detail
