#include "apps/tug/trace_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/time/time.h"

namespace tug {

TraceWriter::TraceWriter(const std::string& path) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "cannot write the trace file " + path + ": " + std::strerror(errno);
        return;
    }
    const int fd = fd_;
    Trace::SetSink([fd](std::string_view kind, const nlohmann::json& fields) {
        nlohmann::ordered_json line;
        // Milliseconds are enough to place an event; rounding keeps traces comparable.
        line["t"] = std::round(Time::state().time * 1000.0) / 1000.0;
        line["frame"] = Time::frameCount();
        line["kind"] = kind;
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += '\n';
        // One write per line, unbuffered: nothing waits in memory for a crash to lose.
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // a full disk: the trace is best effort, the game goes on
            done += static_cast<std::size_t>(n);
        }
    });
    logObserver_ = Log::AddObserver([](const LogLine& l) {
        Trace::Emit("log", {{"level", Log::LevelName(l.level)}, {"text", l.text}});
    });
}

TraceWriter::~TraceWriter() {
    if (fd_ < 0) return;
    Log::RemoveObserver(logObserver_);
    Trace::SetSink({});
    close(fd_);
}

}  // namespace tug
