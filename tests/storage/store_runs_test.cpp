// The real binary on a preference store it can only read, and on one another process holds
// locked while a level is played.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/preference_store.h"
#include "tests/reliability/child_process.h"
#include "tests/storage/mounts.h"
#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

using reliability::BaseEnvironment;
using reliability::Child;
using reliability::ChildOptions;
using testing::ReadWhole;
using testing::ScopedMount;
using testing::TempFolder;

// From the home screen: play whichever level comes up, win it, and leave.
constexpr const char* kPlayOneLevel = R"(11 click "[Root]/PlayButton"
+0 solve within 60
+0 await "[Root]/Interface/ButtonComplete" within 30
+0.5 quit
)";

struct Ran {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Ran RunTug(const std::vector<std::string>& args) {
    ChildOptions options;
    options.env = BaseEnvironment();
    options.args = args;
    Child child(options);
    Ran ran;
    if (!child.Wait(120.0)) {
        ran.err = "still running after 120 s";
        return ran;
    }
    ran.exitCode = child.exitCode();
    ran.out = child.out();
    ran.err = child.err();
    return ran;
}

std::vector<nlohmann::json> ReadTrace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::istringstream lines(ReadWhole(path));
    for (std::string line; std::getline(lines, line);) {
        if (nlohmann::json::accept(line)) events.push_back(nlohmann::json::parse(line));
    }
    return events;
}

/// The last value each key was given in the trace's "pref" events (null for a removal).
std::map<std::string, nlohmann::json> LastPrefValues(const std::vector<nlohmann::json>& trace) {
    std::map<std::string, nlohmann::json> values;
    for (const nlohmann::json& event : trace) {
        if (event.value("kind", "") != "pref") continue;
        values[event["key"]] = event.contains("value") ? event["value"] : nlohmann::json();
    }
    return values;
}

nlohmann::json StoredValue(const PreferenceStore& store, const std::string& key) {
    PreferenceStore::ValueType type = PreferenceStore::ValueType::Int;
    if (!store.GetType(key, type)) return nullptr;
    switch (type) {
        case PreferenceStore::ValueType::Int:
            return store.GetInt(key);
        case PreferenceStore::ValueType::Float:
            return static_cast<double>(store.GetFloat(key));
        case PreferenceStore::ValueType::String:
            return store.GetString(key);
    }
    return nullptr;
}

// A player whose folder has become read-only: what was stored is read by the command and by the
// game, which does not start over as a first-time player.
TEST(ReadOnlyStoreRun, ThePrefsCommandAndTheGameReadWhatWasStoredBefore) {
    TempFolder temp;
    const std::string data = temp.File("data");
    std::filesystem::create_directory(data);
    // A first start makes the first-time keys; then the player turns the music off.
    ASSERT_EQ(RunTug({"--headless", "--seed", "5", "--data-dir", data, "--seconds", "1"}).exitCode,
              0);
    const std::string settings = R"({"SOUND":true,"MUSIC":false,"VIBRATE":true})";
    ASSERT_EQ(
        RunTug({"prefs", "set", "--string", "KEY_SETTINGS", settings, "--data-dir", data}).exitCode,
        0);
    const Ran before = RunTug({"prefs", "list", "--data-dir", data});
    ASSERT_EQ(before.exitCode, 0);
    ASSERT_NE(before.out.find("monthNoti\tint\t"), std::string::npos) << before.out;
    // As an earlier version left the file: with a write-ahead log, which wants a shared-memory
    // file beside it.
    {
        sqlite3* db = nullptr;
        sqlite3_open((data + "/prefs.sqlite").c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    ScopedMount readOnly = ScopedMount::ReadOnlyBind(data);
    if (!readOnly.ok()) GTEST_SKIP() << readOnly.why();

    const Ran list = RunTug({"prefs", "list", "--data-dir", data});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, before.out);
    const Ran get = RunTug({"prefs", "get", "KEY_SETTINGS", "--data-dir", data});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, settings + "\n");
    const Ran set = RunTug({"prefs", "set", "--int", "monthNoti", "3", "--data-dir", data});
    EXPECT_EQ(set.exitCode, 3);
    EXPECT_NE(set.err.find("cannot store monthNoti in " + data + "/prefs.sqlite: the folder " +
                           data + " cannot be written (Read-only file system)"),
              std::string::npos)
        << set.err;

    const std::string trace = temp.File("trace.jsonl");
    const Ran game = RunTug(
        {"--headless", "--seed", "5", "--data-dir", data, "--trace", trace, "--seconds", "2"});
    EXPECT_EQ(game.exitCode, 0) << game.err;
    EXPECT_NE(game.err.find("preference store " + data + "/prefs.sqlite is read-only"),
              std::string::npos)
        << game.err;
    // A first-time player would be given the default settings and a new reminder month.
    const std::map<std::string, nlohmann::json> written = LastPrefValues(ReadTrace(trace));
    for (const char* key : {"KEY_SETTINGS", "monthNoti", "YeahNoti"}) {
        EXPECT_EQ(written.count(key), 0u) << key << " was written again: " << written.at(key);
    }

    readOnly.Unmount();
    EXPECT_EQ(RunTug({"prefs", "list", "--data-dir", data}).out, before.out);
}

/// Wall-clock seconds of one headless level in `folder`; `whileRunning` is called every few
/// milliseconds with the trace read so far.
double PlayOneLevel(const std::string& folder,
                    const std::function<void(const std::string& trace)>& whileRunning, Ran& ran) {
    std::ofstream(folder + "/one.script") << kPlayOneLevel;
    ChildOptions options;
    options.env = BaseEnvironment();
    options.args = {"--headless",
                    "--seed",
                    "5",
                    "--data-dir",
                    folder,
                    "--script",
                    folder + "/one.script",
                    "--trace",
                    folder + "/trace.jsonl",
                    "--seconds",
                    "150"};
    const auto start = std::chrono::steady_clock::now();
    Child child(options);
    while (!child.Wait(0.005)) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(240)) {
            ran.err = "still running after 240 s";
            return 240.0;
        }
        if (whileRunning) whileRunning(ReadWhole(folder + "/trace.jsonl"));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ran.exitCode = child.exitCode();
    ran.err = child.err();
    return seconds;
}

// Another process holds a write transaction on the store from before the game starts until the
// level is won: the game's writes wait instead of stopping the frames, and are written once the
// lock goes.
TEST(LockedStoreRun, ALevelTakesAboutAsLongAsWithTheStoreFreeAndItsWritesLandAfter) {
    TempFolder temp;
    const std::string free = temp.File("free");
    const std::string locked = temp.File("locked");
    for (const std::string& folder : {free, locked}) {
        std::filesystem::create_directory(folder);
        // The rating prompt has had its one showing, as for any player past level 1.
        ASSERT_EQ(
            RunTug({"prefs", "set", "--int", "done_rate", "2", "--data-dir", folder}).exitCode, 0);
    }

    Ran freeRun;
    const double freeSeconds = PlayOneLevel(free, nullptr, freeRun);
    ASSERT_EQ(freeRun.exitCode, 0) << freeRun.err;

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((locked + "/prefs.sqlite").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "BEGIN IMMEDIATE; INSERT INTO prefs (key, type, value) VALUES "
                           "('held', 'int', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    bool released = false;
    Ran lockedRun;
    const double lockedSeconds = PlayOneLevel(
        locked,
        [&](const std::string& trace) {
            if (!released && trace.find("\"level_won\"") != std::string::npos) {
                sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
                released = true;
            }
        },
        lockedRun);
    if (!released) sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_EQ(lockedRun.exitCode, 0) << lockedRun.err;
    EXPECT_TRUE(released) << "the level was not won";

    const double ratio = lockedSeconds / freeSeconds;
    std::printf("level with the store free %.2f s, locked %.2f s, ratio %.2f\n", freeSeconds,
                lockedSeconds, ratio);
    EXPECT_LT(ratio, 3.0) << "free " << freeSeconds << " s, locked " << lockedSeconds << " s";
    EXPECT_NE(lockedRun.err.find("is locked by another process"), std::string::npos)
        << "the game never met the lock:\n"
        << lockedRun.err;
    EXPECT_EQ(lockedRun.err.find("preferences not written"), std::string::npos) << lockedRun.err;

    // Everything the game stored during the run is on disk, as the trace last gave it.
    const std::map<std::string, nlohmann::json> written =
        LastPrefValues(ReadTrace(locked + "/trace.jsonl"));
    ASSERT_FALSE(written.empty());
    PreferenceStore store(locked + "/prefs.sqlite");
    for (const auto& [key, value] : written) EXPECT_EQ(StoredValue(store, key), value) << key;
    EXPECT_FALSE(store.HasKey("held"));
}

}  // namespace
}  // namespace tug
