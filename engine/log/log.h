#pragma once
// Logging at info, warning and error level through spdlog, with a capture sink for tests.
#include <spdlog/fmt/fmt.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tug {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
/// Writes one line. The game's own text is passed through unchanged (including rich-text markup).
void Write(LogLevel level, std::string_view text);
inline void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
inline void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
inline void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

template <class... Args>
void Infof(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Warningf(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Errorf(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

/// Also writes every line to this file (appending). Returns false when it cannot be opened.
bool AddFileSink(const std::string& path);
/// Silences or restores the console sink (the headless runner keeps it on).
void SetConsoleEnabled(bool enabled);
/// Observers see every line after it is written (the trace writer uses this).
int AddObserver(std::function<void(const LogLine&)> observer);
void RemoveObserver(int id);
const char* LevelName(LogLevel level);
}  // namespace Log

/// Records every line written while it lives (nests; innermost and outer both see lines).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    /// Lines of `level` whose text equals `text`.
    int Count(LogLevel level, std::string_view text) const;
    /// Lines of `level` whose text contains `part`.
    int CountContaining(LogLevel level, std::string_view part) const;
    bool Contains(std::string_view part) const;
    void Clear() { lines_.clear(); }

  private:
    int observer_;
    std::vector<LogLine> lines_;
};

}  // namespace tug
