/*
 * Streams trace events to a file, one JSON object per line, while the writer lives. The
 * constructor opens the file, then installs the trace sink and a log observer that turns log lines
 * into trace events. The destructor detaches both before it closes the file.
 */
#include "apps/tug/trace_writer.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/time/time.h"

namespace tug {

TraceWriter::TraceWriter(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error_ = "cannot write the trace file " + path + ": " + std::strerror(errno);
        return;
    }
    // The sink holds this bare pointer, so it must be removed before fclose ends the file's life.
    std::FILE* file = file_;
    Trace::SetSink([file](std::string_view kind, const nlohmann::json& fields) {
        nlohmann::ordered_json line;
        // Milliseconds are enough to place an event; rounding keeps traces comparable.
        line["t"] = std::round(Time::state().time * 1000.0) / 1000.0;
        line["frame"] = Time::frameCount();
        line["kind"] = kind;
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), file);
    });
    logObserver_ = Log::AddObserver([](const LogLine& l) {
        Trace::Emit("log", {{"level", Log::LevelName(l.level)}, {"text", l.text}});
    });
}

TraceWriter::~TraceWriter() {
    if (file_ == nullptr) return;
    Log::RemoveObserver(logObserver_);
    Trace::SetSink({});
    std::fclose(file_);
}

}  // namespace tug
