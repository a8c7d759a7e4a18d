/*
 * Loads the progress file into the shared Data record and writes it back through a single routine,
 * Save. Awake reads and range-checks the file; FitToCatalogue checks the bonus count once the list
 * size is known, so it belongs after the load. Damage found by either is remembered in
 * damageOnDisk, which makes the next Save put the stored file aside before writing. Level
 * completions change Data first and then save it.
 */
#include "game/user_data.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/data_file.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/kept_copies.h"
#include "game/game_manager.h"
#include "game/level_manager.h"

namespace tug {

TUG_COMPONENT(UserData, Component)

std::string UserData::FilePath() {
    return DataFolder::Join(kFileName);
}

void UserData::ResetState() {
    Data = User{};
    damageOnDisk.clear();
}

void UserData::Awake() {
    const std::string path = FilePath();
    DataFileRead read = ReadDataFile(path);
    if (read.notFound) {
        Save();
    } else if (!read.ok) {
        damageOnDisk = "unreadable";
        // Nothing is written here: Data keeps its current values and the unreadable file stays in
        // place until the next Save deals with it.
        Log::Error("Progress not loaded: " + read.error);
    } else {
        UserParseResult parsed = ParseUser(read.bytes);
        if (parsed.user) {
            Data = *parsed.user;
            // The bonus list is not known yet; FitToCatalogue checks that end once it is.
            SaveRepaired(FitUser(Data));
        } else {
            damageOnDisk = "unreadable";
            Log::Error("Progress not loaded: " + path + " is unreadable: " + parsed.error);
        }
    }
    data = &Data;
}

bool UserData::Save() {
    const std::string path = FilePath();
    if (!damageOnDisk.empty()) {
        // Never replace what the player had without a copy: the damaged file goes aside first,
        // beside the copies kept of earlier damage.
        const KeptCopy kept = KeepAside(path);
        std::error_code ec;
        // A failed copy matters only while something still exists at the path. symlink_status does
        // not follow links, so a dangling link counts as existing, and a status error is not
        // not_found either, so the save is refused in both cases.
        if (!kept && std::filesystem::symlink_status(path, ec).type() !=
                         std::filesystem::file_type::not_found) {
            Log::Error("Progress not saved: the " + damageOnDisk + " " + path +
                       " could not be kept aside: " + kept.error);
            Trace::Emit("save", {{"file", kFileName}, {"ok", false}, {"error", kept.error}});
            // damageOnDisk stays set, so the next save tries again to keep the file before
            // writing.
            return false;
        }
        if (kept) Log::Error("The " + damageOnDisk + " progress file was kept as " + kept.path);
        damageOnDisk.clear();
    }
    // Must run before Data is serialized, so that the merged record is what gets written. Each
    // number is merged on its own: level 3, bonus 2 in memory and level 5, bonus 1 on disk give
    // level 5, bonus 2.
    KeepProgressOnDisk(path);
    AtomicFile::WriteResult written = AtomicFile::Write(path, SerializeUser(Data));
    if (!written.ok) {
        Log::Error("Progress not saved: " + written.error);
        Trace::Emit("save", {{"file", kFileName}, {"ok", false}, {"error", written.error}});
        return false;
    }
    Trace::Emit("save", {{"file", kFileName}, {"ok", true}});
    return true;
}

void UserData::KeepProgressOnDisk(const std::string& path) {
    // Progress only goes up: whatever wrote the file last (another copy of the game, an older
    // run) may know more than this one, and a save must not take it back.
    DataFileRead read = ReadDataFile(path);
    if (!read.ok) return;
    UserParseResult parsed = ParseUser(read.bytes);
    if (!parsed.user) return;
    if (parsed.user->HighestLevel > Data.HighestLevel ||
        parsed.user->HighestBonusLevel > Data.HighestBonusLevel) {
        Log::Warningf(
            "Progress on disk (level {}, bonus {}) is ahead of this game's (level {}, "
            "bonus {}): the higher is kept",
            parsed.user->HighestLevel, parsed.user->HighestBonusLevel, Data.HighestLevel,
            Data.HighestBonusLevel);
        Data.HighestLevel = std::max(Data.HighestLevel, parsed.user->HighestLevel);
        Data.HighestBonusLevel = std::max(Data.HighestBonusLevel, parsed.user->HighestBonusLevel);
    }
}

void UserData::SaveRepaired(const std::vector<ProgressRepair>& repairs) {
    if (repairs.empty()) return;
    Log::Error("Progress repaired: " + FilePath() + ": " + DescribeRepairs(repairs));
    // Set before Save, which reads it to decide whether the stored file goes aside.
    damageOnDisk = "out-of-range";
    Save();
}

void UserData::FitToCatalogue(int bonusLevels) {
    SaveRepaired(FitUser(Data, bonusLevels));
}

// The selection is compared before it advances; the other way round, replaying the level just
// below the highest would unlock a new one. With HighestLevel 5, finishing level 5 stores 6 and
// selects 6, while finishing level 3 only selects 4.
void UserData::OnCompleteLevel() {
    if (GameManager::LevelSelected >= Data.HighestLevel) {
        Data.HighestLevel = SaturatingIncrement(Data.HighestLevel);
        Save();
    }
    GameManager::LevelSelected = SaturatingIncrement(GameManager::LevelSelected);
}

void UserData::OnCompleteBonusLevel() {
    if (Data.HighestBonusLevel < LevelManager::Get()->HighestBonusLevel()) {
        // Cannot overflow, since the value was just found to be below another int.
        Data.HighestBonusLevel += 1;
        Save();
    }
}

}  // namespace tug
