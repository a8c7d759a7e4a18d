#pragma once
// Writes the trace (see docs/trace-format.md) as JSON lines to a file.
//
// Each line goes to the file whole, in one write, as it happens: a run that is killed or crashes
// leaves a trace that ends on its last whole line, and every event up to it is there (a won
// level's line is written before the save that records it).
#include <memory>
#include <string>

namespace tug {

class TraceWriter {
  public:
    /// Opens `path` for writing and attaches itself as the trace sink, with the log lines too.
    /// Check ok() afterwards; error() says why opening failed.
    explicit TraceWriter(const std::string& path);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    std::string error_;
    int logObserver_ = 0;
};

}  // namespace tug
