#pragma once
// Writes the trace (see docs/trace-format.md) as JSON lines to a file.
#include <cstdio>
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

    bool ok() const { return file_ != nullptr; }
    const std::string& error() const { return error_; }

  private:
    std::FILE* file_ = nullptr;
    std::string error_;
    int logObserver_ = 0;
};

}  // namespace tug
