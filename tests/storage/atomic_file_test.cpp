/*
 * Checks that a save file holds either its old or its new content whatever happens while it is
 * written. Most tests write through AtomicFile with an injector that makes one step fail or crash,
 * then look at the target, the temporary file and the returned result. The rename is the turning
 * point: before it the old content must remain, after it the new content is in place even if the
 * call reports failure. The injector is static state, so it is cleared before the file is written
 * again and after each test.
 */
#include "engine/storage/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tests/storage/temp_folder.h"

namespace tug {
namespace {

using Step = AtomicFile::Step;
using testing::Exists;
using testing::ReadWhole;
using testing::TempFolder;
using testing::WriteWhole;

// Lists the steps the crash tests go through. A step added to AtomicFile has to be added here as
// well, or those tests will not interrupt it.
constexpr Step kAllSteps[] = {Step::Open,  Step::Write,  Step::Fsync,
                              Step::Close, Step::Rename, Step::FsyncDir};

class AtomicFileTest : public ::testing::Test {
  protected:
    // Runs even when an ASSERT ends the test early, so an injector left in place does not break
    // the writes of the next test.
    void TearDown() override { AtomicFile::SetFaultInjector(nullptr); }

    /// Fails (or crashes) at `step` only.
    static void InjectAt(Step step, int fault) {
        // Returning 0 lets a step proceed. Another value is either an errno to fail with or
        // kCrash, which breaks off the write at that step.
        AtomicFile::SetFaultInjector([step, fault](Step at) { return at == step ? fault : 0; });
    }

    // Must stay above path_, whose initializer calls it; members are initialized in the order of
    // declaration.
    TempFolder temp_;
    std::string path_ = temp_.File("saveData.json");
};

TEST_F(AtomicFileTest, WritesAndReplacesWholeFiles) {
    ASSERT_TRUE(AtomicFile::Write(path_, "{\"HighestLevel\":1}").ok);
    EXPECT_EQ(ReadWhole(path_), "{\"HighestLevel\":1}");
    const AtomicFile::WriteResult second = AtomicFile::Write(path_, "2");
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_TRUE(second.replaced);
    const AtomicFile::ReadResult read = AtomicFile::Read(path_);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, "2");
    EXPECT_FALSE(Exists(AtomicFile::TempPath(path_)));

    // Empty content and bytes that are not text survive unchanged.
    const std::string binary("a\0b\xff", 4);
    // The explicit length of 4 keeps the whole string: without it the constructor would stop at
    // the NUL after the "a". A writer that used C string functions would lose the same bytes.
    ASSERT_TRUE(AtomicFile::Write(path_, binary).ok);
    EXPECT_EQ(AtomicFile::Read(path_).bytes, binary);
    ASSERT_TRUE(AtomicFile::Write(path_, "").ok);
    EXPECT_EQ(AtomicFile::Read(path_).bytes, "");
}

TEST_F(AtomicFileTest, InterruptedAtEveryStepLeavesOldOrNewContent) {
    for (const Step step : kAllSteps) {
        SCOPED_TRACE(AtomicFile::StepName(step));
        WriteWhole(path_, "old");
        InjectAt(step, AtomicFile::kCrash);
        const AtomicFile::WriteResult result = AtomicFile::Write(path_, "new content");
        // Cleared before the checks, because the second Write below plays the part of the
        // restarted program and has to run undisturbed.
        AtomicFile::SetFaultInjector(nullptr);

        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.step, step);
        EXPECT_NE(result.error.find(AtomicFile::StepName(step)), std::string::npos);
        const std::string now = ReadWhole(path_);
        // This step comes after the rename. The new content is already visible although ok is
        // false, and `replaced` is how a caller can tell.
        if (step == Step::FsyncDir) {
            EXPECT_EQ(now, "new content");
            EXPECT_TRUE(result.replaced);
        } else {
            EXPECT_EQ(now, "old");
            EXPECT_FALSE(result.replaced);
        }
        // What a restart would do: read, then save again.
        EXPECT_EQ(AtomicFile::Read(path_).bytes, now);
        // The crash may have left a temporary file behind, which is not checked until now: the
        // next write has to cope with it and leave none.
        ASSERT_TRUE(AtomicFile::Write(path_, "after restart").ok);
        EXPECT_EQ(ReadWhole(path_), "after restart");
        EXPECT_FALSE(Exists(AtomicFile::TempPath(path_)));
    }
}

TEST_F(AtomicFileTest, InterruptedFirstWriteLeavesNoFileOrTheWholeFile) {
    for (const Step step : kAllSteps) {
        SCOPED_TRACE(AtomicFile::StepName(step));
        // Each round starts without a file, whatever the round before left behind. On the first
        // round there is nothing to remove and the result is ignored.
        std::remove(path_.c_str());
        InjectAt(step, AtomicFile::kCrash);
        EXPECT_FALSE(AtomicFile::Write(path_, "first").ok);
        AtomicFile::SetFaultInjector(nullptr);
        const AtomicFile::ReadResult read = AtomicFile::Read(path_);
        // Both outcomes are accepted, depending on whether the rename was reached. A half-written
        // file would read as ok with other bytes and fail here.
        if (read.ok) {
            EXPECT_EQ(read.bytes, "first");
        } else {
            EXPECT_TRUE(read.notFound);
        }
    }
}

struct FaultCase {
    Step step;
    int error;
};

class AtomicFileFault : public AtomicFileTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(AtomicFileFault, FailsNamingPathStepAndReasonAndKeepsTheOldFile) {
    const FaultCase c = GetParam();
    WriteWhole(path_, "old");
    InjectAt(c.step, c.error);
    const AtomicFile::WriteResult result = AtomicFile::Write(path_, "new");

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.step, c.step);
    EXPECT_EQ(result.errorNumber, c.error);
    EXPECT_EQ(result.error, "cannot write " + path_ + " (" + AtomicFile::StepName(c.step) +
                                "): " + std::strerror(c.error));
    // Unlike a crash, an ordinary failure returns through the writer, so it has to clean up its
    // temporary file itself.
    EXPECT_FALSE(Exists(AtomicFile::TempPath(path_)));
    // Only a failure after the rename can leave the new content; it says so.
    EXPECT_EQ(ReadWhole(path_), c.step == Step::FsyncDir ? "new" : "old");
    EXPECT_EQ(result.replaced, c.step == Step::FsyncDir);
}

INSTANTIATE_TEST_SUITE_P(Steps, AtomicFileFault,
                         ::testing::Values(FaultCase{Step::Open, EACCES},
                                           FaultCase{Step::Write, ENOSPC},
                                           FaultCase{Step::Fsync, EIO}, FaultCase{Step::Close, EIO},
                                           FaultCase{Step::Rename, EXDEV},
                                           FaultCase{Step::FsyncDir, EIO}),
                         [](const auto& param) {
                             std::string name = AtomicFile::StepName(param.param.step);
                             // GoogleTest does not allow spaces in test names, and the step names
                             // are written for error messages.
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(AtomicFileTest, RealFailures) {
    // A missing folder fails at open.
    const std::string nowhere = temp_.File("missing/saveData.json");
    const AtomicFile::WriteResult open = AtomicFile::Write(nowhere, "x");
    EXPECT_FALSE(open.ok);
    EXPECT_EQ(open.step, Step::Open);
    EXPECT_EQ(open.error, "cannot write " + nowhere + " (open): No such file or directory");

    // A folder in the way fails at rename and stays as it was.
    const std::string folder = temp_.File("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    WriteWhole(folder + "/inside", "kept");
    // A file cannot be renamed over a folder, so the earlier steps succeed and the last one before
    // the folder sync fails. The file inside shows that the folder was not emptied to make way.
    const AtomicFile::WriteResult rename = AtomicFile::Write(folder, "x");
    EXPECT_FALSE(rename.ok);
    EXPECT_EQ(rename.step, Step::Rename);
    EXPECT_FALSE(Exists(AtomicFile::TempPath(folder)));
    EXPECT_EQ(ReadWhole(folder + "/inside"), "kept");
}

TEST_F(AtomicFileTest, LeftoverTempFileIsIgnoredByReadAndReplacedByWrite) {
    WriteWhole(path_, "saved");
    const std::string temp = AtomicFile::TempPath(path_);
    WriteWhole(temp, "half of a wri");
    // Made read-only so that simply reopening it for writing would be refused to an ordinary user;
    // Write has to succeed all the same.
    chmod(temp.c_str(), 0400);

    EXPECT_EQ(AtomicFile::Read(path_).bytes, "saved");
    ASSERT_TRUE(AtomicFile::Write(path_, "next").ok);
    EXPECT_EQ(ReadWhole(path_), "next");
    EXPECT_FALSE(Exists(temp));
}

TEST_F(AtomicFileTest, ReadErrorsNameThePath) {
    const AtomicFile::ReadResult missing = AtomicFile::Read(path_);
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.notFound);
    EXPECT_EQ(missing.error, "cannot read " + path_ + ": No such file or directory");

    // A folder exists but cannot be read as a file. notFound stays false, so a caller can tell a
    // failed read from a save that was never made.
    const AtomicFile::ReadResult folder = AtomicFile::Read(temp_.path());
    EXPECT_FALSE(folder.ok);
    EXPECT_FALSE(folder.notFound);
    EXPECT_EQ(folder.error, "cannot read " + temp_.path() + ": Is a directory");
}

TEST_F(AtomicFileTest, NonAsciiPath) {
    // The literals are split after \xA9 because a hex escape takes every hex digit that follows,
    // and the "e" would become part of it.
    const std::string path = temp_.File(
        "sauvegard\xC3\xA9"
        "e-\xE6\x95\xB0.json");
    ASSERT_TRUE(AtomicFile::Write(path, "ok").ok);
    EXPECT_EQ(AtomicFile::Read(path).bytes, "ok");
}

}  // namespace
}  // namespace tug
