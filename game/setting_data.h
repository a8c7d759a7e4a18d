#pragma once
// SettingData: the sound, music and vibration switches, kept as JSON text in the preference
// store under "KEY_SETTINGS".
#include <optional>

#include "engine/core/component.h"
#include "game/setting.h"

namespace tug {

class SettingData : public Component {
  public:
    /// The switches; none until the component has loaded them.
    static inline std::optional<SettingDictionary> Data;
    static constexpr const char* KEY_SETTINGS = "KEY_SETTINGS";

    /// Stores the switch and saves at once.
    static void Set(SETTING type, bool value);
    /// The switch; on while nothing has been loaded.
    static bool Get(SETTING type);
    static void ResetState() { Data.reset(); }

    void Awake() override;

  private:
    static void Save();
};

}  // namespace tug
