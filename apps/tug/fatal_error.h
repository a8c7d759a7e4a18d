#pragma once
// What the game does when it cannot go on (an exception nobody caught, or std::terminate): one
// error line saying why, the log and the trace flushed so both end on a whole line, and an
// immediate exit with code 1. No destructor or exit handler runs on the way out, so nothing is
// saved in a half-known state: the files on disk stay as the last completed save left them, and
// the next start reads them as usual.
//
//   InstallFatalErrorHandler();  // first thing in main
#include <cxxabi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/log/log.h"

namespace tug {

/// The readable name of an exception's type ("std::out_of_range").
inline std::string ExceptionTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : type.name();
}

/// The fatal line for the exception in flight, if there is one.
inline std::string FatalErrorText() {
    const std::exception_ptr current = std::current_exception();
    if (!current) return "Fatal error, the game stops: std::terminate was called";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return "Fatal error, the game stops: uncaught " + ExceptionTypeName(typeid(e)) + ": " +
               e.what();
    } catch (...) {
        return "Fatal error, the game stops: uncaught exception of an unknown type";
    }
}

[[noreturn]] inline void OnFatalError() {
    // A second fault while the line is written (or on another thread) only ends the process.
    static std::atomic_flag entered = ATOMIC_FLAG_INIT;
    if (!entered.test_and_set()) {
        Log::Error(FatalErrorText());
        std::fflush(nullptr);  // every open stream: the trace file and the log file
    }
    std::_Exit(1);
}

inline void InstallFatalErrorHandler() {
    std::set_terminate(OnFatalError);
}

}  // namespace tug
