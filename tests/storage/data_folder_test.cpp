/*
 * Checks how the folder for saved data is chosen, turned into file paths and created. Resolve is
 * tested on its own with a lookup function in place of the real environment, so its order of
 * sources can be tabulated. Path, Join and Ensure then run against real variables and an override,
 * and EnsureAt against real folders. The override is shared by the whole process, so a test that
 * sets it also clears it.
 */
#include "engine/storage/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

using testing::Exists;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::WriteWhole;

struct ResolveCase {
    // Becomes the name of the test as it stands, so it must be unique in the table and consist of
    // letters, digits or underscores.
    const char* name;
    std::string overridePath;
    std::map<std::string, std::string> env;  // variables not listed are unset
    std::optional<std::string> expected;     // nullopt: no folder can be resolved
};

class DataFolderResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(DataFolderResolve, FollowsTheOrderOfSources) {
    const ResolveCase& c = GetParam();
    // Takes the place of getenv and keeps its distinction between an unset variable (null) and one
    // set to nothing (an empty string). The pointer returned refers to the map in the test
    // parameter, which outlives the call.
    const DataFolderResult result = DataFolder::Resolve(c.overridePath, [&](const char* name) {
        const auto it = c.env.find(name);
        return it == c.env.end() ? nullptr : it->second.c_str();
    });
    if (c.expected) {
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.path, *c.expected);
    } else {
        // Failure must leave the path empty, so that a caller who overlooks `ok` does not get a
        // half-built path.
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.path.empty());
        EXPECT_NE(result.error.find("no data folder"), std::string::npos) << result.error;
    }
}

// The order is override, TUG_DATA_DIR, XDG_DATA_HOME, HOME. The first two are taken as they are,
// while XDG_DATA_HOME gets "/tug" added and HOME "/.local/share/tug". An empty value counts as
// unset. A relative XDG_DATA_HOME or HOME is passed over, so "rel/data" with HOME "/h" gives
// "/h/.local/share/tug".
INSTANTIATE_TEST_SUITE_P(
    Table, DataFolderResolve,
    ::testing::Values(
        ResolveCase{"NothingSet", "", {}, std::nullopt},
        ResolveCase{
            "XdgAbsolute", "", {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}}, "/x/data/tug"},
        ResolveCase{"XdgTrailingSlash", "", {{"XDG_DATA_HOME", "/x/data/"}}, "/x/data/tug"},
        ResolveCase{
            "XdgEmptyUsesHome", "", {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share/tug"},
        ResolveCase{"XdgRelativeUsesHome",
                    "",
                    {{"XDG_DATA_HOME", "rel/data"}, {"HOME", "/h"}},
                    "/h/.local/share/tug"},
        ResolveCase{"XdgUnsetUsesHome", "", {{"HOME", "/home/p"}}, "/home/p/.local/share/tug"},
        ResolveCase{"HomeEmpty", "", {{"HOME", ""}}, std::nullopt},
        ResolveCase{"HomeRelative", "", {{"XDG_DATA_HOME", "x"}, {"HOME", "h"}}, std::nullopt},
        ResolveCase{"NonAscii",
                    "",
                    {{"XDG_DATA_HOME",
                      "/tmp/d\xC3\xB6nn\xC3\xA9"
                      "es/\xE6\x95\xB0"}},
                    "/tmp/d\xC3\xB6nn\xC3\xA9"
                    "es/\xE6\x95\xB0/tug"},
        ResolveCase{
            "TestDirBeatsXdg", "", {{"TUG_DATA_DIR", "/t/w"}, {"XDG_DATA_HOME", "/x"}}, "/t/w"},
        ResolveCase{
            "EmptyTestDirIgnored", "", {{"TUG_DATA_DIR", ""}, {"XDG_DATA_HOME", "/x"}}, "/x/tug"},
        ResolveCase{
            "OverrideBeatsAll", "/o/d", {{"TUG_DATA_DIR", "/t"}, {"XDG_DATA_HOME", "/x"}}, "/o/d"},
        ResolveCase{"OverrideWithNothingElse", "/o", {}, "/o"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DataFolder, RelativeOverrideAndTestDirBecomeAbsolute) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const auto none = [](const char*) -> const char* { return nullptr; };
    // With every variable reported as unset, the override alone decides. Unlike a relative
    // XDG_DATA_HOME it is not skipped but placed under the working directory.
    EXPECT_EQ(DataFolder::Resolve("rel/dir", none).path, std::string(cwd) + "/rel/dir");
    EXPECT_EQ(DataFolder::Resolve("",
                                  [](const char* name) -> const char* {
                                      return std::string(name) == "TUG_DATA_DIR" ? "w" : nullptr;
                                  })
                  .path,
              std::string(cwd) + "/w");
}

TEST(DataFolder, RealEnvironmentAndOverride) {
    TempFolder temp;
    // Declared after the temporary folder and so undone before it: the variable is restored before
    // the folder it points into goes away.
    ScopedEnv testDir("TUG_DATA_DIR", (temp.path() + "/from-env").c_str());
    EXPECT_EQ(DataFolder::Path(), temp.path() + "/from-env");
    EXPECT_EQ(DataFolder::Join("saveData.json"), temp.path() + "/from-env/saveData.json");

    DataFolder::SetOverride(temp.path() + "/given");
    EXPECT_EQ(DataFolder::Path(), temp.path() + "/given");
    // Path must go back to the environment at once, so the overridden value may not linger as a
    // remembered result.
    DataFolder::ClearOverride();
    EXPECT_EQ(DataFolder::Path(), temp.path() + "/from-env");
}

TEST(DataFolder, JoinWithoutAFolderIsEmptyNotRelative) {
    // All three variables have to be gone, since a single usable one would give a folder. The
    // override is cleared for the same reason.
    ScopedEnv testDir("TUG_DATA_DIR", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    DataFolder::ClearOverride();
    EXPECT_EQ(DataFolder::Path(), "");
    // A bare "saveData.json" would be a relative path and put the save into whatever the working
    // directory happens to be.
    EXPECT_EQ(DataFolder::Join("saveData.json"), "");
    EXPECT_FALSE(DataFolder::Ensure().ok);
}

TEST(DataFolder, JoinUsesOneSeparator) {
    EXPECT_EQ(DataFolder::Join("/a/b", "c.json"), "/a/b/c.json");
    EXPECT_EQ(DataFolder::Join("/a/b/", "c.json"), "/a/b/c.json");
    // A leading slash in the name does not make it absolute; the result still lies under the
    // folder.
    EXPECT_EQ(DataFolder::Join("/a/b", "/c.json"), "/a/b/c.json");
}

TEST(DataFolderEnsure, CreatesMissingParentsWithOwnerOnlyMode) {
    TempFolder temp;
    // Two parents are missing besides the folder itself, and both have names outside ASCII.
    const std::string path = temp.path() + "/d\xC3\xA9p\xC3\xB4t/\xE6\x95\xB0\xE6\x8D\xAE/tug";
    const DataFolderResult result = DataFolder::EnsureAt(path);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.path, path);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits of st_mode and leaves the permissions. 0700 gives access
    // to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A second call finds it and changes nothing.
    WriteWhole(path + "/kept", "x");
    EXPECT_TRUE(DataFolder::EnsureAt(path).ok);
    EXPECT_TRUE(Exists(path + "/kept"));
}

TEST(DataFolderEnsure, PathThatIsAFile) {
    TempFolder temp;
    const std::string file = temp.File("plain");
    WriteWhole(file, "not a folder");
    // The path itself is occupied, so the message names it once. The case below differs: there the
    // obstacle is a parent, and the message gives both the wanted folder and the file in its way.
    const DataFolderResult atFile = DataFolder::EnsureAt(file);
    EXPECT_FALSE(atFile.ok);
    EXPECT_EQ(atFile.error, "data folder " + file + " is a file, not a folder");
    EXPECT_EQ(testing::ReadWhole(file), "not a folder");

    const DataFolderResult below = DataFolder::EnsureAt(file + "/tug");
    EXPECT_FALSE(below.ok);
    EXPECT_EQ(below.error,
              "cannot create data folder " + file + "/tug: " + file + " is a file, not a folder");
}

TEST(DataFolderEnsure, PermissionDenied) {
    // Permission bits do not hold root back, so the creation would succeed and the expectation
    // would not apply.
    if (geteuid() == 0) GTEST_SKIP() << "root may create folders anywhere";
    TempFolder temp;
    const std::string locked = temp.File("locked");
    // Mode 0500 lets the owner list and enter the folder but not add to it, which makes creating
    // "tug" inside fail with the system's "Permission denied".
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    const DataFolderResult result = DataFolder::EnsureAt(locked + "/tug");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "cannot create data folder " + locked + "/tug: Permission denied");
}

TEST(DataFolderEnsure, RefusedByTheSystem) {
    // Even root cannot make folders in /sys; the reason comes from the system.
    const std::string path = "/sys/tug-storage-test/tug";
    const DataFolderResult result = DataFolder::EnsureAt(path);
    EXPECT_FALSE(result.ok);
    // rfind with position 0 can match only at the start, so this tests a prefix. The reason after
    // it is left open because it can differ with the user and with how /sys is mounted.
    EXPECT_EQ(result.error.rfind("cannot create data folder " + path + ": ", 0), 0u)
        << result.error;
    EXPECT_FALSE(Exists(path));
}

TEST(DataFolderEnsure, ResolvesThenCreates) {
    TempFolder temp;
    DataFolder::SetOverride(temp.path() + "/over/ride");
    const DataFolderResult result = DataFolder::Ensure();
    // Cleared before the ASSERT, which would leave the test on failure and let the override reach
    // later tests.
    DataFolder::ClearOverride();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.path, temp.path() + "/over/ride");
    // Neither "over" nor "ride" existed before, so the folder found here was made by Ensure and
    // not just resolved.
    EXPECT_TRUE(Exists(result.path));
}

}  // namespace
}  // namespace tug
