/*
 * Fills one table of SDL_mixer function pointers and hands it out through MixerLibrary::Get. The
 * browser build copies the addresses of the linked functions; other builds open the shared library
 * and look each function up by name. The table is all or nothing: a single absent symbol makes Get
 * return null.
 */
#include "engine/audio/mixer_library.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace tug {

namespace {

#ifdef __EMSCRIPTEN__

MixerLibrary Linked() {
    MixerLibrary lib;
    lib.OpenAudio = Mix_OpenAudio;
    lib.CloseAudio = Mix_CloseAudio;
    lib.QuerySpec = Mix_QuerySpec;
    lib.AllocateChannels = Mix_AllocateChannels;
    lib.QuickLoadRaw = Mix_QuickLoad_RAW;
    lib.FreeChunk = Mix_FreeChunk;
    lib.PlayChannelTimed = Mix_PlayChannelTimed;
    lib.HaltChannel = Mix_HaltChannel;
    lib.ExpireChannel = Mix_ExpireChannel;
    lib.Volume = Mix_Volume;
    lib.Pause = Mix_Pause;
    lib.Resume = Mix_Resume;
    lib.Playing = Mix_Playing;
    return lib;
}

#else

// The run-time name of the library the build was made against (major version 2).
constexpr const char* kLibraryNames[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer-2.0.so"};

// Stores null in `out` on failure and keeps only the first absent name in `missing`, so Load can
// run through the whole list and test that one string at the end.
template <typename Fn>
bool Resolve(void* handle, const char* symbol, Fn& out, std::string& missing) {
    out = reinterpret_cast<Fn>(dlsym(handle, symbol));
    if (out == nullptr && missing.empty()) missing = symbol;
    return out != nullptr;
}

struct Loaded {
    MixerLibrary lib;
    bool ok = false;
    std::string error;
};

Loaded Load() {
    Loaded loaded;
    void* handle = nullptr;
    for (const char* name : kLibraryNames) {
        if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    }
    if (handle == nullptr) {
        // dlerror can return null, which must not be added to a std::string, hence the fallback
        // text below.
        const char* why = dlerror();
        loaded.error = std::string("cannot load ") + kLibraryNames[0] + ": " +
                       (why != nullptr ? why : "unknown reason");
        return loaded;
    }
    MixerLibrary& lib = loaded.lib;
    std::string missing;
    Resolve(handle, "Mix_OpenAudio", lib.OpenAudio, missing);
    Resolve(handle, "Mix_CloseAudio", lib.CloseAudio, missing);
    Resolve(handle, "Mix_QuerySpec", lib.QuerySpec, missing);
    Resolve(handle, "Mix_AllocateChannels", lib.AllocateChannels, missing);
    Resolve(handle, "Mix_QuickLoad_RAW", lib.QuickLoadRaw, missing);
    Resolve(handle, "Mix_FreeChunk", lib.FreeChunk, missing);
    Resolve(handle, "Mix_PlayChannelTimed", lib.PlayChannelTimed, missing);
    Resolve(handle, "Mix_HaltChannel", lib.HaltChannel, missing);
    Resolve(handle, "Mix_ExpireChannel", lib.ExpireChannel, missing);
    Resolve(handle, "Mix_Volume", lib.Volume, missing);
    Resolve(handle, "Mix_Pause", lib.Pause, missing);
    Resolve(handle, "Mix_Resume", lib.Resume, missing);
    Resolve(handle, "Mix_Playing", lib.Playing, missing);
    if (!missing.empty()) {
        loaded.error = std::string(kLibraryNames[0]) + " has no function " + missing;
        // The pointers already stored in `lib` dangle after this; `ok` stays false, so Get never
        // hands them out.
        dlclose(handle);
        return loaded;
    }
    loaded.ok = true;  // the handle stays open: the library is used until exit
    return loaded;
}

#endif

}  // namespace

const MixerLibrary* MixerLibrary::Get(std::string* error) {
#ifdef __EMSCRIPTEN__
    (void)error;
    static const MixerLibrary lib = Linked();
    return &lib;
#else
    // Load runs once, on the first call, and its result is kept even when it failed: later calls
    // return null with the same reason and do not try the library again.
    static const Loaded loaded = Load();
    if (!loaded.ok && error != nullptr) *error = loaded.error;
    return loaded.ok ? &loaded.lib : nullptr;
#endif
}

}  // namespace tug
