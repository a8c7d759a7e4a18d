/*
 * Checks two preference classes with the same typed getters and setters: one that forwards to the
 * store bound to PlayerPrefs, and one kept in memory. The first is tested through a real database
 * file that is closed and opened again, so the values must have reached the disk. In both, reading
 * a value as the wrong type gives the caller's default.
 */
#include "services/collections/preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/storage/preference_store.h"

namespace tug {
namespace {

// The game's adapter reaches the bound store, and what it writes is in the database at once.
TEST(PlayerPrefsPreferencesTest, ForwardsToTheBoundStore) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tug_collections_prefs_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, which would break the
    // HasKey check.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.sqlite").string();
    {
        PreferenceStore store(path);
        PlayerPrefs::Bind(&store);
        PlayerPrefsPreferences prefs;
        EXPECT_FALSE(prefs.HasKey("monthNoti"));
        EXPECT_EQ(prefs.GetInt("monthNoti", 7), 7);
        EXPECT_TRUE(prefs.SetInt("monthNoti", 4));
        EXPECT_TRUE(prefs.SetFloat("DefferTimeGoogleVsUnbiasedTime", 7200.0f));
        EXPECT_EQ(prefs.GetFloat("monthNoti", -1.0f), -1.0f);  // stored as an int
        // Bind was given the address of a local store, so it is undone before the block ends and
        // the store is destroyed.
        PlayerPrefs::Bind(nullptr);
    }
    PreferenceStore reopened(path);
    EXPECT_EQ(reopened.GetInt("monthNoti"), 4);
    EXPECT_EQ(reopened.GetFloat("DefferTimeGoogleVsUnbiasedTime"), 7200.0f);
    std::filesystem::remove_all(dir);
}

TEST(MemoryPreferencesTest, TypesDoNotMix) {
    MemoryPreferences prefs;
    prefs.SetInt("a", 3);
    prefs.SetFloat("b", 1.5f);
    EXPECT_EQ(prefs.GetInt("a"), 3);
    EXPECT_EQ(prefs.GetFloat("a", 9.0f), 9.0f);
    EXPECT_EQ(prefs.GetInt("b", -1), -1);
    EXPECT_EQ(prefs.GetFloat("b"), 1.5f);
    // Counts the two Set calls; the reads add nothing.
    EXPECT_EQ(prefs.writes(), 2);
}

}  // namespace
}  // namespace tug
