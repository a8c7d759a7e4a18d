#pragma once
// Haptics: the game's vibrations. A request reaches the device only while the player's VIBRATE
// setting is on; with it off nothing is asked of the motor (and nothing is traced).
namespace tug::Haptics {
/// Vibrates `milliseconds` at the device's default amplitude (no cancel) when VIBRATE is on.
void Vibrate(long milliseconds);
}  // namespace tug::Haptics
