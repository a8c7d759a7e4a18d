#pragma once
// A world with its own data folder and preference store, fresh static progress and settings,
// and the stores loaded the way the game loads them (by creating their components).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/log/trace.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/world_test.h"
#include "game/game_manager.h"
#include "game/setting_data.h"
#include "game/user_data.h"

namespace tug::reliability {

class StoresTest : public WorldTest {
  protected:
    StoresTest() : prefs((world.dataDir() / PreferenceStore::kFileName).string()) {
        PlayerPrefs::Bind(&prefs);
        UserData::ResetState();
        SettingData::ResetState();
        GameManager::ResetState();
        Trace::SetSink([this](std::string_view kind, const nlohmann::json& fields) {
            if (kind == "save") saves.push_back(fields);
        });
    }
    ~StoresTest() override {
        Trace::SetSink({});
        AtomicFile::SetFaultInjector({});
        PlayerPrefs::Bind(nullptr);
        UserData::ResetState();
        SettingData::ResetState();
    }

    std::string savePath() const { return (world.dataDir() / UserData::kFileName).string(); }
    std::string ReadSave() const { return Read(savePath()); }
    void WriteSave(const std::string& bytes) const { Write(savePath(), bytes); }

    /// A restart: forget what is in memory and load the stores again.
    void LoadStores() {
        UserData::ResetState();
        SettingData::ResetState();
        GameObject* holder = GameObject::Create("Stores");
        holder->AddComponent<UserData>();
        holder->AddComponent<SettingData>();
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    PreferenceStore prefs;
    std::vector<nlohmann::json> saves;  ///< "save" trace events, in order
};

}  // namespace tug::reliability
