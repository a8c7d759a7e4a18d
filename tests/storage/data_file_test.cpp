// Reading data-folder files with limits: only a regular file (or a link to one) of a sane size is
// read; anything else is refused at once, with a reason, without reading a byte of it.
#include "engine/storage/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

// One row of the refusal table. `name` becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores; `why` need only occur somewhere in the error.
struct SpecialCase {
    const char* name;
    /// Makes the entry at `path`.
    std::function<void(const std::string& path)> make;
    const char* why;  ///< the reason the error gives
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpecialCase.
void PrintTo(const SpecialCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedEntryTest : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(RefusedEntryTest, IsRefusedWithItsReasonWithoutBeingRead) {
    testing::TempFolder temp;
    const std::string path = temp.File("saveData.json");
    GetParam().make(path);
    const DataFileRead read = ReadDataFile(path);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.refused);
    EXPECT_FALSE(read.notFound);
    EXPECT_TRUE(read.bytes.empty());
    // rfind with a start of 0 can match only at index 0, so this is a prefix test: the path comes
    // first, then the reason.
    EXPECT_EQ(read.error.rfind("cannot read " + path + ": ", 0), 0u) << read.error;
    EXPECT_NE(read.error.find(GetParam().why), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedEntryTest,
    ::testing::Values(
        // Opened for reading, a FIFO with no writer would wait for ever.
        SpecialCase{"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
                    "a named pipe, not a regular file"},
        SpecialCase{"LinkToDevZero",
                    [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
                    "a character device, not a regular file"},
        SpecialCase{"Folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                    "a folder, not a regular file"},
        SpecialCase{"FiftyMegabytes",
                    [](const std::string& p) {
                        // resize_file needs a file that exists, hence the empty write first. 50u
                        // << 20 is 50 * 1048576 = 52428800, the size the reason must quote.
                        testing::WriteWhole(p, "");
                        std::filesystem::resize_file(p, 50u << 20);
                    },
                    "52428800 bytes, more than the 1048576 allowed"},
        SpecialCase{"LinkToALargeFile",
                    [](const std::string& p) {
                        // One byte over the limit, 1048576 + 1 = 1048577, is the smallest size
                        // refused. The size quoted is the target's, not that of the link.
                        testing::WriteWhole(p + ".big", "");
                        std::filesystem::resize_file(p + ".big", kMaxDataFileBytes + 1);
                        std::filesystem::create_symlink(p + ".big", p);
                    },
                    "1048577 bytes, more than the 1048576 allowed"}),
    [](const ::testing::TestParamInfo<SpecialCase>& p) { return std::string(p.param.name); });

TEST(DataFileTest, ReadsARegularFileOrALinkToOneUpToTheLimit) {
    testing::TempFolder temp;
    const std::string path = temp.File("consent.json");
    // Exactly the limit. With the case one byte above it, this pins the comparison: 1048576 is
    // read, 1048577 is not.
    const std::string full(kMaxDataFileBytes, 'x');
    testing::WriteWhole(path, full);
    const DataFileRead read = ReadDataFile(path);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.bytes, full);

    const std::string link = temp.File("link.json");
    std::filesystem::create_symlink(path, link);
    EXPECT_EQ(ReadDataFile(link).bytes, full);
    // The second argument sets the limit for this call: the same 1048576 bytes just read are too
    // many for 10.
    EXPECT_TRUE(ReadDataFile(link, 10).refused);
}

TEST(DataFileTest, NothingThereIsNotFoundAndOtherFailuresAreNotRefusals) {
    testing::TempFolder temp;
    const DataFileRead missing = ReadDataFile(temp.File("none.json"));
    EXPECT_TRUE(missing.notFound);
    EXPECT_FALSE(missing.refused);

    // A link leading nowhere is a file that is not there yet.
    std::filesystem::create_symlink(temp.File("gone"), temp.File("dangling.json"));
    EXPECT_TRUE(ReadDataFile(temp.File("dangling.json")).notFound);

    // A regular file stands where the path needs a folder, so the system reports ENOTDIR, not
    // ENOENT. That is neither a missing file nor a refusal, and only `error` tells the cause.
    testing::WriteWhole(temp.File("file"), "x");
    const DataFileRead underAFile = ReadDataFile(temp.File("file") + "/inside.json");
    EXPECT_FALSE(underAFile.ok);
    EXPECT_FALSE(underAFile.notFound);
    EXPECT_FALSE(underAFile.refused);
    EXPECT_NE(underAFile.error.find("Not a directory"), std::string::npos) << underAFile.error;
}

}  // namespace
}  // namespace tug
