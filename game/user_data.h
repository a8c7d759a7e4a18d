#pragma once
// UserData: the player's progress, kept in "saveData.json" in the data folder.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/user.h"

namespace tug {

class UserData : public Component {
  public:
    /// The progress in memory; every reader uses it directly.
    static inline User Data;
    /// Declared for the stored key of an earlier format; nothing uses it.
    static constexpr const char* KEY_USER = "KEY_USER";
    static constexpr const char* kFileName = "saveData.json";

    /// A normal level was completed: advances the progress when the selected level is the highest
    /// one, and always advances the selection.
    static void OnCompleteLevel();
    /// A bonus level was completed: counts it while there are bonus levels left.
    static void OnCompleteBonusLevel();
    /// Once the catalogue is known: a stored count of bonus levels past its bonus list is read as
    /// the list's size, and the stored file is kept aside before the repaired record replaces it.
    static void FitToCatalogue(int bonusLevels);
    /// Writes Data over the progress file; false (with one error line) when it did not happen.
    static bool Save();
    static std::string FilePath();
    /// Forgets everything loaded (a new run in the same process, and tests).
    static void ResetState();

    /// Loads the progress file, or creates it with the current record.
    void Awake() override;

  private:
    /// Logs what was out of range, keeps the stored file aside and saves the repaired record.
    static void SaveRepaired(const std::vector<ProgressRepair>& repairs);
    /// Raises Data to the progress the file at `path` holds, where that is higher.
    static void KeepProgressOnDisk(const std::string& path);

    const User* data = nullptr;  // the component's own reference to Data
    /// What is wrong with the file on disk ("unreadable", "out-of-range"); when set, the file is
    /// kept aside before the next save replaces it.
    static inline std::string damageOnDisk;
};

}  // namespace tug
