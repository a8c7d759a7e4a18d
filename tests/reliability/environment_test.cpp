// The real binary in unusual environments: where the data folder cannot be found or made, one
// clear message and a failing exit code; where it can be found another way, the game runs and
// saves there. Never a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "tests/reliability/child_process.h"
#include "tests/storage/temp_folder.h"

namespace tug::reliability {
namespace {

namespace fs = std::filesystem;

/// What a case sets up under `root`, and what it expects.
struct EnvCase {
    const char* name;
    // Runs after the default environment, arguments and uid are filled in and before the child
    // starts, so a case can override any of them; a file or folder it makes is already there when
    // the game looks.
    std::function<void(const std::string& root, ChildOptions& options)> arrange;
    /// Empty: the game runs (exit 0) and saves in `savedIn` (relative to root). Otherwise the
    /// run is refused with exit code 1 and this text on its one error line.
    std::string refusal;
    // Read only when `refusal` is empty, so refused cases leave it blank.
    std::string savedIn;
    bool asNobody = false;  ///< run as an ordinary user, so permissions count
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in failure output,
// not the raw bytes of the struct.
void PrintTo(const EnvCase& c, std::ostream* os) {
    *os << c.name;
}

class EnvironmentTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(EnvironmentTest, ClearMessageOrSensibleFallbackNeverACrash) {
    const EnvCase& c = GetParam();
    // An ordinary user can run a permission case as is, because mode 0555 stops even the folder's
    // owner from writing. A non-root user who can still write to "/" is not held by permissions,
    // so the case would prove nothing.
    if (c.asNobody && geteuid() != 0 && access("/", W_OK) == 0) {
        GTEST_SKIP() << "needs root to run as another user";
    }
    tug::testing::TempFolder temp;
    const std::string root = temp.path();
    // The child may run under another uid, which must be able to enter this folder to reach
    // anything below it; only the owner may write here.
    chmod(root.c_str(), 0755);
    ChildOptions options;
    options.env = BaseEnvironment();
    options.args = {"--headless", "--seconds", "0.5"};
    options.workingDir = root;
    if (c.asNobody && geteuid() == 0) options.uid = 65534;
    c.arrange(root, options);

    Child child(options);
    // The exit code and signal mean something only once the process has ended, so a timeout stops
    // the test here.
    ASSERT_TRUE(child.Wait(60.0)) << "still running";
    ASSERT_EQ(child.signal(), 0) << "crashed with signal " << child.signal() << "\n" << child.err();
    if (c.refusal.empty()) {
        EXPECT_EQ(child.exitCode(), 0) << child.err();
        EXPECT_TRUE(tug::testing::Exists(root + "/" + c.savedIn + "/saveData.json"))
            << "no progress file in " << c.savedIn << "\n"
            << child.err();
    } else {
        EXPECT_EQ(child.exitCode(), 1);
        const std::string err = child.err();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(err.rfind("tug: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.refusal), std::string::npos) << err;
        // Counting newlines proves a single, terminated line: a second message would give 2, and a
        // missing line end 0.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// The temporary stream closes at the end of the statement, so the content is written out before
// the child starts.
void MakeFile(const std::string& path) {
    std::ofstream(path) << "not a folder";
}

const std::string kNoFolder = "no data folder: set --data-dir";

INSTANTIATE_TEST_SUITE_P(
    Environments, EnvironmentTest,
    ::testing::Values(
        EnvCase{"NoXdgNoHome", [](const std::string&, ChildOptions&) {}, kNoFolder, ""},
        EnvCase{"EmptyXdgEmptyHome",
                [](const std::string&, ChildOptions& o) {
                    o.env["XDG_DATA_HOME"] = "";
                    o.env["HOME"] = "";
                },
                kNoFolder, ""},
        EnvCase{"RelativeHome", [](const std::string&, ChildOptions& o) { o.env["HOME"] = "home"; },
                kNoFolder, ""},
        EnvCase{"RelativeXdgFallsBackToHome",
                [](const std::string& root, ChildOptions& o) {
                    // The working directory is `root`, so a relative value taken literally would
                    // save under `root`/data/tug; the expected path shows it is passed over for
                    // HOME.
                    o.env["XDG_DATA_HOME"] = "data";
                    // Nothing creates this folder, so the game has to make the whole chain
                    // home/.local/share/tug itself.
                    o.env["HOME"] = root + "/home";
                },
                "", "home/.local/share/tug"},
        EnvCase{"EmptyXdgFallsBackToHome",
                [](const std::string& root, ChildOptions& o) {
                    o.env["XDG_DATA_HOME"] = "";
                    o.env["HOME"] = root + "/home";
                },
                "", "home/.local/share/tug"},
        EnvCase{"NonAsciiXdg",
                [](const std::string& root, ChildOptions& o) {
                    o.env["XDG_DATA_HOME"] = root + "/données データ";
                },
                "", "données データ/tug"},
        EnvCase{"NonAsciiHome",
                [](const std::string& root, ChildOptions& o) { o.env["HOME"] = root + "/ñandú"; },
                "", "ñandú/.local/share/tug"},
        EnvCase{"ReadOnlyHome",
                [](const std::string& root, ChildOptions& o) {
                    fs::create_directory(root + "/home");
                    // Root ignores these mode bits, hence `asNobody` at the end of this case.
                    chmod((root + "/home").c_str(), 0555);
                    o.env["HOME"] = root + "/home";
                },
                "Permission denied", "", true},
        EnvCase{"XdgIsAFile",
                [](const std::string& root, ChildOptions& o) {
                    MakeFile(root + "/file");
                    o.env["XDG_DATA_HOME"] = root + "/file";
                },
                "is a file, not a folder", ""},
        EnvCase{"DataDirIsAFile",
                [](const std::string& root, ChildOptions& o) {
                    MakeFile(root + "/file");
                    // Goes in front of the defaults, giving --data-dir, the path, --headless,
                    // --seconds, 0.5.
                    o.args.insert(o.args.begin(), {"--data-dir", root + "/file"});
                },
                "is a file, not a folder", ""},
        EnvCase{"ReadOnlyXdg",
                [](const std::string& root, ChildOptions& o) {
                    fs::create_directory(root + "/ro");
                    // The tug folder does not exist yet, so the game fails on creating it, and
                    // that is a refusal rather than a run without saving.
                    chmod((root + "/ro").c_str(), 0555);
                    o.env["XDG_DATA_HOME"] = root + "/ro";
                },
                "Permission denied", "", true}),
    [](const ::testing::TestParamInfo<EnvCase>& p) { return std::string(p.param.name); });

// A data folder that exists but cannot be written: the game still runs, says why nothing is
// saved, and exits normally.
TEST(ReadOnlyDataFolder, GameRunsAndSaysNothingIsSaved) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    tug::testing::TempFolder temp;
    const std::string root = temp.path();
    chmod(root.c_str(), 0755);
    // Made in advance by root, so the child finds its folder and only the write inside it can
    // fail.
    fs::create_directories(root + "/xdg/tug");
    chmod((root + "/xdg/tug").c_str(), 0555);
    ChildOptions options;
    options.env = BaseEnvironment();
    options.env["XDG_DATA_HOME"] = root + "/xdg";
    options.args = {"--headless", "--seconds", "0.5"};
    options.uid = 65534;
    Child child(options);
    ASSERT_TRUE(child.Wait(60.0));
    ASSERT_EQ(child.signal(), 0) << child.err();
    EXPECT_EQ(child.exitCode(), 0) << child.err();
    // The notice may come on either stream, so both are searched.
    const std::string printed = child.out() + child.err();
    EXPECT_NE(printed.find("Progress not saved"), std::string::npos) << printed;
    EXPECT_FALSE(tug::testing::Exists(root + "/xdg/tug/saveData.json"));
}

}  // namespace
}  // namespace tug::reliability
