// The real game started on a data folder where a file it reads is something else: a named pipe,
// a link to /dev/zero, a 50 MB file, a folder. Each gives one error line naming the file and why,
// the start goes on without waiting and without growing, and the entry is kept aside like any
// other damaged file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

#include "engine/storage/kept_copies.h"
#include "tests/reliability/child_process.h"
#include "tests/storage/temp_folder.h"

namespace tug::reliability {
namespace {

namespace fs = std::filesystem;

/// A file the game reads from its data folder at start.
struct ReadFile {
    const char* name;
    const char* file;
    /// Kept aside at once (the progress file is kept aside by the next save instead).
    bool keptAtStart;
};

struct SpecialEntry {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* why;
    mode_t type;  ///< S_IFIFO and so on, as lstat reports the entry
};

const ReadFile kFiles[] = {
    {"Progress", "saveData.json", false},          {"Consent", "consent.json", true},
    {"Notifications", "notifications.json", true}, {"ClockAnchor", "clock_anchor.json", true},
    {"PreferenceStore", "prefs.sqlite", true},
};

const SpecialEntry kEntries[] = {
    {"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
     "it is a named pipe, not a regular file", S_IFIFO},
    {"LinkToDevZero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
     "it is a character device, not a regular file", S_IFLNK},
    {"FiftyMegabytes",
     [](const std::string& p) {
         std::ofstream{p};
         fs::resize_file(p, 50u << 20);
     },
     "it is 52428800 bytes, more than the 1048576 allowed", S_IFREG},
    {"Folder", [](const std::string& p) { fs::create_directory(p); },
     "it is a folder, not a regular file", S_IFDIR},
};

void PrintTo(const ReadFile& f, std::ostream* os) {
    *os << f.file;
}
void PrintTo(const SpecialEntry& e, std::ostream* os) {
    *os << e.name;
}

/// Far above what the game needs (about 100 MB) and far below what reading /dev/zero takes.
constexpr long kMemoryLimitKb = 1024 * 1024;

/// The high-water mark of the child's resident memory, in kB (0 once it is gone).
long PeakRssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

using Param = std::tuple<ReadFile, SpecialEntry>;

class SpecialFileTest : public ::testing::TestWithParam<Param> {};

TEST_P(SpecialFileTest, OneErrorLineNoWaitBoundedMemoryAndTheStartGoesOn) {
    const auto& [file, entry] = GetParam();
    tug::testing::TempFolder temp;
    const std::string data = temp.path() + "/data";
    fs::create_directory(data);
    const std::string path = data + "/" + file.file;
    entry.make(path);
    // A remote configuration that loads makes the start reach the consent file too.
    const std::string remote = temp.File("remote.json");
    tug::testing::WriteWhole(remote, "{}");

    ChildOptions options;
    options.env = BaseEnvironment();
    options.args = {"--headless", "--seconds", "2", "--data-dir", data, "--remote-config", remote};
    Child child(options);
    ASSERT_TRUE(child.started());
    long peakKb = 0;
    bool ended = false;
    for (int polls = 0; polls < 3000 && !ended; ++polls) {  // about 30 s
        peakKb = std::max(peakKb, PeakRssKb(child.pid()));
        if (peakKb > kMemoryLimitKb) break;
        ended = child.Wait(0.01);
    }
    if (!ended) child.Kill();
    ASSERT_LE(peakKb, kMemoryLimitKb) << "memory grew past 1 GiB";
    ASSERT_TRUE(ended) << "the start waited on " << file.file << "\n" << child.err();
    ASSERT_EQ(child.signal(), 0) << child.err();
    EXPECT_EQ(child.exitCode(), 0) << child.err();

    const std::string err = child.err();
    std::istringstream lines(err);
    int naming = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[error]") != std::string::npos && line.find(path) != std::string::npos) {
            ++naming;
            EXPECT_NE(line.find(entry.why), std::string::npos) << line;
        }
    }
    EXPECT_EQ(naming, 1) << err;
    EXPECT_NE(err.find("[GAMEPLAY]</color></size> has been loaded successfully!"),
              std::string::npos)
        << err;

    if (file.keptAtStart) {
        struct stat st {};
        ASSERT_EQ(lstat(KeptCopyPath(path, 1).c_str(), &st), 0) << "not kept aside";
        EXPECT_EQ(st.st_mode & S_IFMT, entry.type);
    }
    ::testing::Test::RecordProperty("peak_rss_kb", std::to_string(peakKb));
}

INSTANTIATE_TEST_SUITE_P(DataFiles, SpecialFileTest,
                         ::testing::Combine(::testing::ValuesIn(kFiles),
                                            ::testing::ValuesIn(kEntries)),
                         [](const ::testing::TestParamInfo<Param>& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    std::get<1>(p.param).name;
                         });

}  // namespace
}  // namespace tug::reliability
