#pragma once
// MixerLibrary: the SDL_mixer functions the real audio output uses, resolved at run time.
//
// SDL_mixer and the codec libraries it pulls in are many shared objects; loading them with the
// program makes every start wait for them. Desktop builds open the library on first use instead
// (dlopen), which the game does after its first frame is on screen. Browser builds link it and
// point at the linked functions.
#include <SDL_mixer.h>

#include <string>

namespace tug {

struct MixerLibrary {
    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunkSize) = nullptr;
    void (*CloseAudio)() = nullptr;
    int (*QuerySpec)(int* frequency, Uint16* format, int* channels) = nullptr;
    int (*AllocateChannels)(int count) = nullptr;
    Mix_Chunk* (*QuickLoadRaw)(Uint8* mem, Uint32 length) = nullptr;
    void (*FreeChunk)(Mix_Chunk* chunk) = nullptr;
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
    int (*HaltChannel)(int channel) = nullptr;
    int (*ExpireChannel)(int channel, int ticks) = nullptr;
    int (*Volume)(int channel, int volume) = nullptr;
    void (*Pause)(int channel) = nullptr;
    void (*Resume)(int channel) = nullptr;
    int (*Playing)(int channel) = nullptr;

    /// The process's library, loaded on the first call and kept until exit; nullptr, with the
    /// reason in `error`, when it cannot be loaded or lacks a function.
    static const MixerLibrary* Get(std::string* error = nullptr);
};

}  // namespace tug
