// `tug validate` on the shipped content (clean) and on a fixture with one mistake of each kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_process.h"

namespace tug {
namespace {

using e2e::ProcessResult;
using e2e::RunTug;

std::vector<std::string> Lines(const std::string& text) {
    // Line breaks are dropped and the one ending the text adds no empty entry: "a\nb\n" gives "a"
    // and "b", and empty output gives no lines.
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

const std::string kRepo = TUG_SOURCE_DIR;

TEST(ValidateTest, ShippedContentIsClean) {
    ProcessResult r = RunTug({"validate", kRepo + "/content"});
    // Both streams go into the failure message, so a failing run shows which content was at fault.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("no problems"), std::string::npos) << r.out;
}

TEST(ValidateTest, WithoutAFolderItChecksTheShippedContent) {
    ProcessResult r = RunTug({"validate"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

// Exit code 2 is for a command that could not be carried out, as opposed to 1 for content with
// problems. The cases are a second folder, an unknown option and a folder that does not exist.
TEST(ValidateTest, BadUsageExitsWithTwo) {
    // The first element spells out its type because a nested braced list alone gives the compiler
    // nothing to deduce the element type from.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"validate", "a", "b"},
                                                 {"validate", "--strict"},
                                                 {"validate", kRepo + "/no/such/folder"}}) {
        ProcessResult r = RunTug(args);
        EXPECT_EQ(r.exitCode, 2) << args.back();
        EXPECT_NE(r.err.find("tug: validate:"), std::string::npos) << r.err;
        // Usage errors belong on stderr only, so a reader of stdout never takes one for a content
        // problem.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// Each expected problem is one line holding the file, the object path and the problem.
TEST(ValidateTest, BrokenFixtureReportsEveryKindOfProblem) {
    ProcessResult r = RunTug({"validate", kRepo + "/tests/validate/broken"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // `what` serves only to label a failure. The other three must all be found in a single output
    // line.
    struct Expected {
        const char* what;
        const char* file;
        const char* object;
        const char* problem;
    };
    // Where two mistakes sit on one object, the text or the JSON path in brackets tells them
    // apart. A new mistake in the fixture needs a row here to be checked, as lines that match no
    // row are not reported.
    const Expected expected[] = {
        {"unknown type", "levels/level_a.json", "LevelA/Gameplay/Ghost",
         "unknown type 'Rigidbody3D'"},
        {"unknown field", "levels/level_a.json", "LevelA/Gameplay/Ball",
         "unknown field 'maxForc' of DraggableObjectNoReback"},
        {"mistyped field", "levels/level_a.json",
         "LevelA/Gameplay/Ball (/children/1/children/1/components/1/radius)", "expected a number"},
        {"unknown tag", "levels/level_a.json", "LevelA/Gameplay/Ball (/children/1/children/1/tag)",
         "unknown tag 'Dragable'"},
        {"dangling id", "levels/level_a.json", "LevelA/Gameplay/Lid",
         "no object with id 'nowhere'"},
        {"dangling path", "levels/level_a.json", "LevelA/Gameplay/Lid",
         "no object at path 'Lid/Line'"},
        {"unknown method", "levels/level_a.json", "LevelA/Gameplay/Switch",
         "unknown method 'Explode' of GameObject"},
        {"target without the component", "levels/level_a.json", "LevelA/Gameplay/Switch",
         "the target 'Open' has no Play"},
        {"unknown event type", "levels/level_a.json", "LevelA/Gameplay/Switch",
         "unknown type 'Teleporter' in an event call"},
        {"wrong argument", "levels/level_a.json", "LevelA/Gameplay/Switch",
         "SetActive takes a bool"},
        {"field active", "levels/level_b.json", "LevelB/Gameplay",
         "the playing field (second child) must be stored inactive"},
        {"no Play", "levels/level_b.json", "LevelB/StartScreen",
         "no Play component on the start screen"},
        {"hint active", "levels/level_b.json", "LevelB/Gameplay/HelpObject/Hint",
         "the hint (first child of the 'Help object') must be stored inactive"},
        {"missing template", "levels/catalogue.json", "/Levels/2/LevelPrefab",
         "no level template 'levels/level_gone'"},
        {"missing icon", "levels/catalogue.json", "/Levels/3/LevelIcon",
         "no icon 'icons/icon_gone'"},
        {"unknown catalogue field", "levels/catalogue.json", "/Levels/4/Title",
         "unknown field 'Title'"},
        {"scene path", "scenes/Broken.json", "Main/Manager", "no object at path 'Other/Missing'"},
        {"scene type", "scenes/Broken.json", "Other", "unknown type 'NoSuchManager'"},
        {"malformed JSON", "templates/Malformed.json", "line 4", "malformed JSON"},
    };
    // Each row is searched for in the whole output, so the order of the lines does not matter and
    // one line may satisfy several rows.
    for (const Expected& e : expected) {
        bool found = false;
        for (const std::string& line : lines) {
            // rfind with position 0 tests only the start of the line, so the file must come first,
            // followed by ": ". The object and the problem may stand anywhere after that.
            found = found || (line.rfind(std::string(e.file) + ": ", 0) == 0 &&
                              line.find(e.object) != std::string::npos &&
                              line.find(e.problem) != std::string::npos);
        }
        EXPECT_TRUE(found) << e.what << ": no line with " << e.file << " / " << e.object << " / "
                           << e.problem << "\n"
                           << r.out;
    }
    // Level 1 needs no hint holder; the clean icon and the clean parts report nothing.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("icons/icon_a.json"), std::string::npos) << line;
        // Only the two conditions together are wrong: level_a has other problems that are
        // expected, and this message may appear for other files.
        EXPECT_FALSE(line.rfind("levels/level_a.json", 0) == 0 &&
                     line.find("no object tagged") != std::string::npos)
            << line;
    }
    // The plural matters: the summary for a single problem reads "1 problem", which does not
    // contain this word.
    EXPECT_NE(r.err.find("problems"), std::string::npos) << r.err;
}

// Pieces of the puzzle that hide in the background fail: a dark piece to drag (a shape, a
// drawing measured by its own pixels, one covered by a dark sprite of its own), the hook its
// joint hangs from and a wall around the goal; bright pieces and dark decorations pass.
TEST(ValidateTest, PuzzlePiecesThatHideInTheBackgroundFail) {
    ProcessResult r = RunTug({"validate", kRepo + "/tests/validate/low_contrast"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    std::vector<std::string> failed;
    for (const std::string& line : Lines(r.out)) {
        // Other kinds of problem in the fixture are passed over; this test judges only the
        // contrast messages.
        if (line.find("stands out only") == std::string::npos) continue;
        EXPECT_EQ(line.rfind("levels/level_01.json: Dim/Gameplay/", 0), 0u) << line;
        // The message must name both the colour behind the piece and the object that supplies it,
        // so the backdrop has to be the one found.
        EXPECT_NE(line.find("from #1E2A4A behind it (Dim/Backdrop)"), std::string::npos) << line;
        // Cuts out the object name between "Gameplay/", 9 characters long, and the next space. In
        // "levels/level_01.json: Dim/Gameplay/Coal " the marker is at 26 and the space at 39, so
        // 39 - 26 - 9 = 4 characters remain: "Coal". The search for the space starts at the marker
        // because an earlier one follows the file name.
        failed.push_back(
            line.substr(line.find("Gameplay/") + 9,
                        line.find(' ', line.find("Gameplay/")) - line.find("Gameplay/") - 9));
    }
    // Sorted so that the order in which the validator visits objects does not matter.
    std::sort(failed.begin(), failed.end());
    // Comparing the full list also proves the passing cases: a bright piece or a dark decoration
    // would add a name, and a piece reported twice would appear twice.
    EXPECT_EQ(failed, (std::vector<std::string>{"BasketWall", "Coal", "Hook", "Shade"})) << r.out;
}

}  // namespace
}  // namespace tug
