/*
 * Registers Recorder, Hook and Linker with the engine, and maps text keys to Linker's fields and
 * methods so that templates can fill them and events can call them by name.
 */
#include "tests/core/test_components.h"

namespace tug::testing_core {

std::vector<std::string>& Journal() {
    // Built on first use and kept for the whole run, so lines stay until a test clears them.
    static std::vector<std::string> journal;
    return journal;
}

namespace {
// Runs as a static initialiser, so the mode names are known before any test parses a document.
const bool kModeNames = EnumNames<Linker::Mode>::Register(
    {{"Off", Linker::Mode::Off}, {"Slow", Linker::Mode::Slow}, {"Fast", Linker::Mode::Fast}});
}

TUG_COMPONENT(Recorder, Component)
TUG_COMPONENT(Hook, Component)
TUG_COMPONENT(Linker, Component)

void RegisterCoreTestTypes() {
    TUG_USE_TYPE(Recorder);
    TUG_USE_TYPE(Hook);
    TUG_USE_TYPE(Linker);
}

void Linker::Reflect(TypeBuilder<Linker>& t) {
    t.field("flag", &Linker::flag)
        .field("count", &Linker::count)
        .field("speed", &Linker::speed)
        .field("label", &Linker::label)
        .field("mode", &Linker::mode)
        .field("offset", &Linker::offset)
        .field("point", &Linker::point)
        .field("turn", &Linker::turn)
        .field("tint", &Linker::tint)
        .field("numbers", &Linker::numbers)
        .field("target", &Linker::target)
        .field("anchor", &Linker::anchor)
        .field("peer", &Linker::peer)
        .field("raw", &Linker::raw)
        .field("list", &Linker::list)
        .field("OnDone", &Linker::OnDone)
        .field("spawn", &Linker::spawn)
        .method("Ping", &Linker::Ping)
        .method("Add", &Linker::Add);
}

void Linker::Awake() {
    // An unset target is written as "none" instead of being dereferenced.
    seenInAwake =
        label + "/" + std::to_string(count) + "/" + (target ? target->name() : std::string("none"));
}

}  // namespace tug::testing_core
