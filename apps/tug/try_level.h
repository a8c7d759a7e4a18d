#pragma once
// `tug try-level N`: plays level N's recorded solution in a fresh data folder and says in one
// line whether it won:
//
//   level 5: won at t = 7.42 s (5.40 s after the start tap)
//   level 5: not won: content/solutions/level_05.script:4: no active object at ...
//
// The run starts in the level (as `--level N` does), keeps the solution's own gap between its
// first step (the press that shows the level) and the start tap, and has an empty remote
// configuration, so hints and rewarded videos work. Headless unless --window; --screenshots DIR
// saves the pictures of the solution's screenshot steps in DIR; --solution FILE plays another
// script written like a solution.
#include <ostream>
#include <string>
#include <vector>

namespace tug {

/// Runs the command with the words after `try-level`. Returns 0 when the level was won, 1 when
/// it was not, 2 on bad usage or an unreadable solution (message on `err`).
int RunTryLevelCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tug
