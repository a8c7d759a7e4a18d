#pragma once
// Runs the real tug binary for end-to-end tests and captures what it printed.
#include <string>
#include <vector>

namespace tug::e2e {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// Runs `tug` with `args` (no shell), waiting at most `timeoutSeconds`.
ProcessResult RunTug(const std::vector<std::string>& args, double timeoutSeconds = 120.0);

/// A fresh, empty folder under the system temp folder, removed by the destructor.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string ReadText(const std::string& path);

/// One step of a script as text: its absolute game time and the rest of its line.
struct ScriptStepText {
    double time = 0;
    std::string text;  // the line without its time, comment or leading blanks
};
/// The steps of a script's text (blank lines and comments dropped; a '#' inside quotes is part
/// of a path), `+` times made absolute. For composing scripts from recorded solutions.
std::vector<ScriptStepText> ReadScriptSteps(const std::string& script);
void WriteText(const std::string& path, const std::string& text);

}  // namespace tug::e2e
