/*
 * Sends each line to one spdlog logger and then to the registered observers, with all state held
 * in a single object built on first use. The sinks come first, so an observer runs after the
 * logger has handled the line, and it is called whatever level the sinks are set to. LogCapture
 * builds on this: it registers a callback that stores lines in the object and removes it on
 * destruction.
 */
#include "engine/log/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>

namespace tug {
namespace {

struct LogState {
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::sink> console;
    // Ids only count up and the map is sorted by id, so observers run in the order they were
    // added.
    std::map<int, std::function<void(const LogLine&)>> observers;
    int nextObserver = 1;

    LogState() {
        console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        logger = std::make_shared<spdlog::logger>("tug", console);
        logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        logger->set_level(spdlog::level::info);
        // A warning or error flushes the sinks at once; info lines may stay buffered until then.
        logger->flush_on(spdlog::level::warn);
        // Test runs keep stderr for failures only.
        if (std::getenv("TUG_TEST") != nullptr) console->set_level(spdlog::level::off);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    // The text is an argument to a fixed format, so braces inside it print as they stand and are
    // not parsed as placeholders.
    s.logger->log(ToSpd(level), "{}", text);
    if (s.observers.empty()) return;
    LogLine line{level, std::string(text)};
    // Copy the ids first: an observer may remove itself while it runs.
    std::vector<int> ids;
    ids.reserve(s.observers.size());
    for (const auto& [id, fn] : s.observers) ids.push_back(id);
    for (int id : ids) {
        // Each id is looked up again, so an observer removed by an earlier one is skipped. One
        // added during the loop is not in the copied ids and misses this line.
        auto it = s.observers.find(id);
        if (it != s.observers.end()) it->second(line);
    }
}

bool AddFileSink(const std::string& path) {
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        // The sink needs its own pattern because the logger's set_pattern reached only the sinks
        // present at that time.
        sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        State().logger->sinks().push_back(sink);
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

void SetConsoleEnabled(bool enabled) {
    // Changes only the console sink; file sinks and observers keep getting lines.
    State().console->set_level(enabled ? spdlog::level::trace : spdlog::level::off);
}

int AddObserver(std::function<void(const LogLine&)> observer) {
    LogState& s = State();
    int id = s.nextObserver++;
    s.observers.emplace(id, std::move(observer));
    return id;
}

void RemoveObserver(int id) {
    State().observers.erase(id);
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

}  // namespace Log

// The callback holds this pointer, so the object must stay at one address until its destructor
// runs.
LogCapture::LogCapture()
    : observer_(Log::AddObserver([this](const LogLine& line) { lines_.push_back(line); })) {}

LogCapture::~LogCapture() {
    Log::RemoveObserver(observer_);
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
    int n = 0;
    for (const LogLine& l : lines_) n += (l.level == level && l.text == text) ? 1 : 0;
    return n;
}

int LogCapture::CountContaining(LogLevel level, std::string_view part) const {
    int n = 0;
    for (const LogLine& l : lines_)
        n += (l.level == level && l.text.find(part) != std::string::npos) ? 1 : 0;
    return n;
}

bool LogCapture::Contains(std::string_view part) const {
    for (const LogLine& l : lines_)
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace tug
