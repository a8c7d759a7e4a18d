/*
 * Loads the progress record in Awake, advances it when levels are completed and writes it back
 * whole. The record and the unreadable mark are static, so completions need no instance. A file
 * that exists but cannot be read or parsed leaves Data as it was and sets the mark, which makes
 * the next Save move that file aside before writing. Awake has to run before any completion, or
 * Save would replace progress that was never loaded.
 */
#include "game/user_data.h"

#include <filesystem>
#include <system_error>

#include "engine/core/reflect.h"
#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/data_folder.h"
#include "game/game_manager.h"
#include "game/level_manager.h"

namespace tug {

TUG_COMPONENT(UserData, Component)

std::string UserData::FilePath() {
    return DataFolder::Join(kFileName);
}

void UserData::ResetState() {
    Data = User{};
    unreadableOnDisk = false;
}

void UserData::Awake() {
    const std::string path = FilePath();
    AtomicFile::ReadResult read = AtomicFile::Read(path);
    if (read.notFound) {
        Save();
    } else if (!read.ok) {
        unreadableOnDisk = true;
        Log::Error("Progress not loaded: " + read.error);
    } else {
        UserParseResult parsed = ParseUser(read.bytes);
        if (parsed.user) {
            Data = *parsed.user;
        } else {
            unreadableOnDisk = true;
            Log::Error("Progress not loaded: " + path + " is unreadable: " + parsed.error);
        }
    }
    data = &Data;
}

bool UserData::Save() {
    const std::string path = FilePath();
    if (unreadableOnDisk) {
        // Never replace what the player had without a copy: the unreadable file goes aside first.
        const std::string kept = path + ".bad";
        std::error_code ec;
        std::filesystem::rename(path, kept, ec);
        // A failed rename blocks the save only while the old file is still there. The mark then
        // stays set, so the next save tries the move again.
        if (ec && std::filesystem::exists(path)) {
            Log::Error("Progress not saved: the unreadable " + path + " could not be kept as " +
                       kept + ": " + ec.message());
            Trace::Emit("save", {{"file", kFileName}, {"ok", false}, {"error", ec.message()}});
            return false;
        }
        unreadableOnDisk = false;
        if (!ec) Log::Error("The unreadable progress file was kept as " + kept);
    }
    AtomicFile::WriteResult written = AtomicFile::Write(path, SerializeUser(Data));
    if (!written.ok) {
        Log::Error("Progress not saved: " + written.error);
        Trace::Emit("save", {{"file", kFileName}, {"ok", false}, {"error", written.error}});
        return false;
    }
    Trace::Emit("save", {{"file", kFileName}, {"ok", true}});
    return true;
}

void UserData::OnCompleteLevel() {
    // Replaying an older level changes no progress: with HighestLevel 5, completing level 3 only
    // selects 4, while completing 5 saves 6 and selects 6.
    if (GameManager::LevelSelected >= Data.HighestLevel) {
        Data.HighestLevel += 1;
        Save();
    }
    GameManager::LevelSelected += 1;
}

void UserData::OnCompleteBonusLevel() {
    // With 3 as the manager's figure, a completion at 2 saves 3 and a further one writes nothing.
    if (Data.HighestBonusLevel < LevelManager::Get()->HighestBonusLevel()) {
        Data.HighestBonusLevel += 1;
        Save();
    }
}

}  // namespace tug
