/*
 * Passes vibration requests to the platform layer after checking the player's setting on each
 * call.
 */
#include "game/haptics.h"

#include "engine/os/os.h"
#include "game/setting_data.h"

namespace tug::Haptics {
void Vibrate(long milliseconds) {
    if (!SettingData::Get(SETTING::VIBRATE)) return;
    Os::vibration().Vibrate(milliseconds, -1, false);
}
}  // namespace tug::Haptics
