/*
 * Routes failed checks to one replaceable handler shared by the whole process; with an empty
 * handler the failure is logged and the process aborts.
 */
#include "engine/core/assert.h"

#include <cstdlib>
#include <utility>

#include "engine/log/log.h"

namespace tug {
namespace {
AssertHandler& Handler() {
    static AssertHandler handler;
    return handler;
}
}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

void AssertFailed(const char* file, int line, const std::string& message) {
    // A handler that returns lets the caller carry on past the failed check.
    if (Handler()) {
        Handler()(file, line, message);
        return;
    }
    Log::Errorf("Engine assertion failed at {}:{}: {}", file, line, message);
    std::abort();
}

}  // namespace tug
