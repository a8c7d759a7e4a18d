#pragma once
// Engine-bug assertions. A failed check calls the assert handler with a message; the default
// handler logs the message and aborts. Tests replace the handler (for example with one that
// throws) to check that a bug is caught.
#include <functional>
#include <string>

namespace tug {

using AssertHandler = std::function<void(const char* file, int line, const std::string& message)>;

/// Replaces the handler; returns the previous one. An empty function restores the default.
AssertHandler SetAssertHandler(AssertHandler handler);
/// Reports a failed check through the current handler.
void AssertFailed(const char* file, int line, const std::string& message);

}  // namespace tug

/// Checks an engine invariant; `message` is any expression convertible to std::string.
#define TUG_ASSERT(condition, message)                                        \
    do {                                                                      \
        if (!(condition)) ::tug::AssertFailed(__FILE__, __LINE__, (message)); \
    } while (false)
