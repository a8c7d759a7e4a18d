// The end of the game on a fatal error (an exception nobody caught, or std::terminate): exit code
// 1 rather than a signal, one line saying why, the trace and the log ending on whole lines, and
// no code run on the way out that could write a save.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <exception>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/tug/fatal_error.h"
#include "apps/tug/trace_writer.h"
#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "tests/storage/temp_folder.h"

namespace tug::reliability {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Shutdown code that saves (a component writing its state when it is destroyed): it must not
// run after a fatal error, whose state is not known to be sound.
struct SavesOnTheWayOut {
    std::string path;
    ~SavesOnTheWayOut() { std::ofstream(path, std::ios::trunc) << "written on the way out"; }
};

[[noreturn]] void ThrowLikeABadIndex() {
    throw std::out_of_range("vector::_M_range_check: __n (which is 4294967295) >= this->size()");
}

// An exception leaving a noexcept function goes straight to std::terminate, as one leaving main
// does, without the test framework's own handlers catching it on the way.
void Uncaught(void (*fault)()) noexcept {
    fault();
}

enum class Fault { UncaughtException, Terminate };

// The game's last moments: the handler installed, log and trace files open with more written
// than one stdio buffer holds, a save on disk, then the fault.
[[noreturn]] void RunUntil(Fault fault, const std::string& folder) {
    InstallFatalErrorHandler();
    Log::AddFileSink(folder + "/log.txt");
    static TraceWriter trace(folder + "/trace.jsonl");
    static SavesOnTheWayOut saver{folder + "/saveData.json"};
    for (int i = 0; i < 300; ++i) {
        Trace::Emit("work", {{"step", i}, {"note", std::string(40, 'x')}});
    }
    if (fault == Fault::Terminate) std::terminate();
    Uncaught(&ThrowLikeABadIndex);
    std::abort();  // not reached
}

struct FatalCase {
    const char* name;
    Fault fault;
    const char* line;  ///< the start of the one fatal line
};

void PrintTo(const FatalCase& c, std::ostream* os) {
    *os << c.name;
}

class FatalErrorDeathTest : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalErrorDeathTest, OneLineWholeFilesAndTheSaveLeftAsItWas) {
    const FatalCase& c = GetParam();
    tug::testing::TempFolder folder;
    const std::string save = R"({"HighestLevel":12,"HighestBonusLevel":3})";
    std::ofstream(folder.File("saveData.json")) << save;

    EXPECT_EXIT(RunUntil(c.fault, folder.path()), ::testing::ExitedWithCode(1), "");

    const std::string trace = ReadAll(folder.File("trace.jsonl"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n') << "the trace ends in the middle of a line";
    std::vector<nlohmann::json> events;
    for (const std::string& line : LinesOf(trace)) {
        ASSERT_TRUE(nlohmann::json::accept(line)) << line;
        events.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(events.size(), 301u);
    const nlohmann::json& last = events.back();
    EXPECT_EQ(last["kind"], "log");
    EXPECT_EQ(last["level"], "error");
    EXPECT_EQ(last["text"].get<std::string>().rfind(c.line, 0), 0u) << last["text"];

    const std::vector<std::string> logLines = LinesOf(ReadAll(folder.File("log.txt")));
    ASSERT_FALSE(logLines.empty());
    EXPECT_NE(logLines.back().find(c.line), std::string::npos) << logLines.back();
    EXPECT_EQ(ReadAll(folder.File("saveData.json")), save);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FatalErrorDeathTest,
    ::testing::Values(FatalCase{"UncaughtException", Fault::UncaughtException,
                                "Fatal error, the game stops: uncaught std::out_of_range: "
                                "vector::_M_range_check"},
                      FatalCase{"Terminate", Fault::Terminate,
                                "Fatal error, the game stops: std::terminate was called"}),
    [](const ::testing::TestParamInfo<FatalCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tug::reliability
