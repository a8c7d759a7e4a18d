// docs/components.md is what `tug validate --reference` makes from the type registry, and it
// covers every component type the shipped content names.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/run_process.h"

namespace tug {
namespace {

namespace fs = std::filesystem;
using e2e::ProcessResult;
using e2e::ReadText;
using e2e::RunTug;

const std::string kRepo = TUG_SOURCE_DIR;

TEST(ComponentReferenceTest, CommittedPageMatchesTheRegistry) {
    ProcessResult r = RunTug({"validate", "--reference"});
    // A field without a meaning fails the generator, naming it.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out == ReadText(kRepo + "/docs/components.md"))
        << "docs/components.md is out of date: run\n"
           "  build/apps/tug/tug validate --reference > docs/components.md";
}

TEST(ComponentReferenceTest, CoversEveryComponentTheShippedContentNames) {
    ProcessResult r = RunTug({"validate", "--reference"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Component types are capitalised; sprite shapes ("rect", "circle", ...) are not.
    const std::regex type(R"rx("type"\s*:\s*"([A-Z][A-Za-z0-9]*)")rx");
    int named = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kRepo + "/content")) {
        if (entry.path().extension() != ".json") continue;
        const std::string text = ReadText(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), type);
             it != std::sregex_iterator(); ++it, ++named) {
            const std::string name = (*it)[1];
            EXPECT_NE(r.out.find("### `" + name + "`"), std::string::npos)
                << name << " (" << fs::relative(entry.path(), kRepo).string()
                << ") is not in the reference";
        }
    }
    EXPECT_GT(named, 0);
}

TEST(ValidateCountTest, OneTypoIsOneProblem) {
    // The level file is checked on its own and again through the scene that loads the catalogue.
    ProcessResult r = RunTug({"validate", kRepo + "/tests/validate/typo"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "levels/level_01.json: Level01/Gameplay/Ball "
              "(/children/1/children/6/components/2/frictio): unknown field 'frictio' of "
              "CircleCollider2D\n")
        << r.out;
    EXPECT_EQ(r.err, "tug: validate: 1 problem\n");
}

}  // namespace
}  // namespace tug
