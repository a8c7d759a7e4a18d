#pragma once
// `tug validate [DIR]`: checks every scene and template under a content folder against the type
// registry before anything runs. Each problem is one line naming the file, the object path and
// the place in the document:
//
//   levels/level_04.json: Level04/Gameplay/Ball (/children/1/children/3/components/2/maxForc):
//       unknown field 'maxForc' of DraggableObjectNoReback
//
// Checked: component types and fields (names and value types), references (local ids and
// paths), event calls (target, component and method), the tags the code looks for, the shape the
// game relies on in every catalogued level (start screen, playing field, Play, the hint holder),
// and the catalogue's template and icon paths.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tug {

struct ContentProblem {
    std::string file;     ///< relative to the content folder ("levels/level_04.json")
    std::string object;   ///< object path from the document's root ("Level04/Gameplay/Ball")
    std::string where;    ///< JSON pointer, or a line and column for malformed JSON
    std::string problem;  ///< what is wrong
};

/// "file: object (where): problem"; the object and the place are left out when unknown.
std::string FormatProblem(const ContentProblem& p);

/// Every problem found under `contentRoot`, in file order. The type registry must already hold
/// every type the content may name (RegisterAllTypes).
std::vector<ContentProblem> ValidateContent(const std::filesystem::path& contentRoot);

/// The problems of one template file under `contentRoot` (a level's shape too when
/// `levelNumber` > 0), with the rules of ValidateContent; for a level saved while the game runs.
std::vector<ContentProblem> ValidateTemplateFile(const std::filesystem::path& contentRoot,
                                                 const std::filesystem::path& file,
                                                 int levelNumber);

/// The tags the game's code compares against; any other tag in content is a mistake.
const std::vector<std::string>& KnownTags();

/// Runs the command with the words after `validate`: prints one line per problem to `out` and
/// returns 0 when clean, 1 with problems, 2 on bad usage (message on `err`).
int RunValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tug
