#pragma once
// Scripts for the headless runner and the window: timed input, one step per line.
// The format is documented in docs/script-format.md.
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tug {

/// A point on the screen in pixels, x to the right and y down from the top-left corner.
struct ScriptPoint {
    float x = 0.0f;
    float y = 0.0f;
};

/// A distance in the level's own units (world units as the level is designed), x to the right
/// and y up.
struct ScriptOffset {
    float dx = 0.0f;
    float dy = 0.0f;
};

/// Where a pointer step acts: a screen point, or the on-screen position of an object by path,
/// moved by `offset` in the level's units when it has one. An empty path with an offset is a
/// point of the level itself, measured from its origin.
struct ScriptTarget {
    std::variant<ScriptPoint, std::string> where;
    std::optional<ScriptOffset> offset;
    bool isPath() const { return std::holds_alternative<std::string>(where); }
    /// A point of the level (`@+X,Y`), with no object.
    bool isLevelPoint() const { return isPath() && path().empty(); }
    const std::string& path() const { return std::get<std::string>(where); }
    ScriptPoint point() const { return std::get<ScriptPoint>(where); }
};

enum class ScriptCommand {
    Tap,         ///< press and release on the target (release on the next frame)
    Press,       ///< press and hold on the target
    Move,        ///< move the held (or hovering) pointer to the target
    Release,     ///< release the pointer where it is
    Drag,        ///< press on `target`, move to `to` over `duration`, release
    Click,       ///< click a UI button by path
    Touch,       ///< tap a UI button at its middle through the pointer, when a player could
                 ///< press it there now (shown, visible, not covered)
    Key,         ///< a key press by name ("escape", "f3")
    Network,     ///< network reachability on or off
    Background,  ///< the application goes to the background (pause, focus lost)
    Foreground,  ///< and comes back
    Screenshot,  ///< saves a PNG of the current frame
    Quit,        ///< ends the run
    Sdk,         ///< a simulated service outcome: words[0] is the service, the rest its command
    Await,       ///< hold the script until the object at `text` is shown (a button: pressable)
    Solve,       ///< wait for a level's start object, then play that level's recorded solution
};

/// How long `await` and `solve` wait by default before the run fails.
constexpr double kDefaultWaitSeconds = 60.0;

struct ScriptStep {
    int line = 0;       ///< line number in the file, from 1
    double time = 0.0;  ///< seconds of game time since start
    ScriptCommand command = ScriptCommand::Tap;
    ScriptTarget target;
    ScriptTarget to;                 ///< Drag only
    double duration = 0.0;           ///< Drag: its length; Await, Solve: the most they wait
    bool on = false;                 ///< Network only
    std::string text;                ///< Click path, Key name, Screenshot file (may be empty)
    std::vector<std::string> words;  ///< Sdk only
    std::string source;              ///< the file a step came from when not the script itself
};

struct ScriptParseResult {
    std::vector<ScriptStep> steps;
    std::string error;  ///< "FILE:LINE: problem" when parsing failed
    bool ok() const { return error.empty(); }
};

/// Parses a script's text; `sourceName` is used in error messages.
ScriptParseResult ParseScript(const std::string& text, const std::string& sourceName);
/// Reads and parses a script file; a missing file is an error naming the path.
ScriptParseResult LoadScript(const std::string& path);

}  // namespace tug
