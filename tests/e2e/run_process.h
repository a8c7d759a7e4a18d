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
void WriteText(const std::string& path, const std::string& text);

}  // namespace tug::e2e
