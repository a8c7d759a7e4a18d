// A preloaded library that times the frames of an SDL program without changing it: a frame is
// the time between two returns from SDL_RenderPresent, and its work is that time less what the
// program spent sleeping in between (SDL_Delay and the SDL_Wait* calls). At exit it writes one
// line per frame, "SECONDS_SINCE_FIRST_FRAME WORK_MS PRESENT_MS DRAW_CALLS
// TRIANGLES", to the file named by
// TUG_FRAME_CLOCK (draw calls and triangles as the program handed them to SDL_RenderGeometry*).
//
//   TUG_FRAME_CLOCK=frames.txt LD_PRELOAD=libtug_frame_clock.so tug --level 18
#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct FrameLog {
    struct Frame {
        double at = 0.0;       // seconds since the first presented frame
        double work = 0.0;     // milliseconds awake in this frame
        double present = 0.0;  // milliseconds of it inside SDL_RenderPresent
        int calls = 0;
        int triangles = 0;
    };
    std::vector<Frame> frames;
    Clock::time_point first{};
    Clock::time_point last{};
    double asleep = 0.0;  // seconds slept since the last present
    int calls = 0;        // geometry calls since the last present
    int triangles = 0;
    bool started = false;

    FrameLog() { frames.reserve(1 << 16); }
    ~FrameLog() {
        const char* path = std::getenv("TUG_FRAME_CLOCK");
        if (path == nullptr || *path == '\0') return;
        std::FILE* out = std::fopen(path, "w");
        if (out == nullptr) {
            std::fprintf(stderr, "frame clock: cannot write %s\n", path);
            return;
        }
        for (const Frame& f : frames) {
            std::fprintf(out, "%.4f %.4f %.4f %d %d\n", f.at, f.work, f.present, f.calls,
                         f.triangles);
        }
        std::fclose(out);
    }

    void Presented(Clock::time_point presentStart) {
        const Clock::time_point now = Clock::now();
        const double present = std::chrono::duration<double>(now - presentStart).count();
        if (started) {
            const double span = std::chrono::duration<double>(now - last).count();
            const double awake = span > asleep ? span - asleep : 0.0;
            frames.push_back({std::chrono::duration<double>(now - first).count(), awake * 1e3,
                              present * 1e3, calls, triangles});
        } else {
            first = now;
            started = true;
        }
        last = now;
        asleep = 0.0;
        calls = 0;
        triangles = 0;
    }
};

FrameLog& Log() {
    static FrameLog log;
    return log;
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Runs `call` and counts its time as sleep.
template <typename Call>
auto Sleeping(Call call) {
    const Clock::time_point start = Clock::now();
    auto result = call();
    Log().asleep += std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

}  // namespace

extern "C" {

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    const Clock::time_point start = Clock::now();
    next(renderer);
    Log().Presented(start);
}

int SDL_RenderGeometryRaw(SDL_Renderer* renderer, SDL_Texture* texture, const float* xy,
                          int xy_stride, const SDL_Color* color, int color_stride, const float* uv,
                          int uv_stride, int num_vertices, const void* indices, int num_indices,
                          int size_indices) {
    static auto next =
        Next<int (*)(SDL_Renderer*, SDL_Texture*, const float*, int, const SDL_Color*, int,
                     const float*, int, int, const void*, int, int)>("SDL_RenderGeometryRaw");
    Log().calls += 1;
    Log().triangles += (indices != nullptr ? num_indices : num_vertices) / 3;
    return next(renderer, texture, xy, xy_stride, color, color_stride, uv, uv_stride, num_vertices,
                indices, num_indices, size_indices);
}

void SDL_Delay(Uint32 ms) {
    static auto next = Next<void (*)(Uint32)>("SDL_Delay");
    Sleeping([&] {
        next(ms);
        return 0;
    });
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    static auto next = Next<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
    return Sleeping([&] { return next(event, timeout); });
}

int SDL_WaitEvent(SDL_Event* event) {
    static auto next = Next<int (*)(SDL_Event*)>("SDL_WaitEvent");
    return Sleeping([&] { return next(event); });
}

}  // extern "C"
