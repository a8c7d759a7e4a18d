// An allocation counter to preload into the game (LD_PRELOAD=libtug_alloc_hook.so).
//
// It stands in for malloc, calloc, realloc and the aligned allocators (operator new reaches them
// through libstdc++), passing each call on to glibc. Presented frames are told apart by
// SDL_RenderPresent, which it also wraps. After TUG_ALLOC_WARMUP frames (default 120) it counts,
// on the main thread only, every malloc / calloc / realloc / aligned allocation over the next
// TUG_ALLOC_FRAMES frames (default 300), and gives each call to whoever asked for it: the first
// frame of the call stack outside libc, libstdc++, libgcc and the loader. Calls from the game's
// own executable count as "ours"; the others by library. Then it prints one line:
//
//   alloc: per frame over 300 frames: ours 0.0, libSDL2 3.0, libGLX_mesa 30.2, ...
//
// to stderr (or appends it to the file TUG_ALLOC_OUT). TUG_ALLOC_SITES=N adds the N call sites
// of ours seen most, as "alloc: ours at COUNT 0xADDRESS..." lines (the innermost frames of the
// executable, file addresses that `addr2line -C -f -i -e BINARY` resolves).
//
// TUG_ALLOC_HEAP_MS=N (with TUG_ALLOC_OUT) also writes, every N ms from a thread of its own, the
// process's resident memory and what glibc's heap holds:
//   heap: ms=1200 rss_kb=61234 in_use_kb=30211 free_kb=12002 mmapped_kb=4100
// so that memory growing over a long run can be told apart: blocks in use, or free blocks the
// heap keeps (fragmentation).
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

constexpr int kStackDepth = 24;
constexpr int kMaxLibraries = 64;
constexpr int kNameLength = 48;
constexpr int kMaxSites = 4096;

// Only the main thread counts; it is the one that runs the constructor below.
__thread bool tMainThread __attribute__((tls_model("initial-exec"))) = false;
// Set while the hook itself works (backtrace and dladdr may allocate).
__thread bool tInHook __attribute__((tls_model("initial-exec"))) = false;

struct Library {
    char name[kNameLength] = {};
    long long calls = 0;
};

constexpr int kSiteFrames = 3;

/// A call site of ours: the innermost frames of the executable on the stack.
struct Site {
    uintptr_t offsets[kSiteFrames] = {};
    long long calls = 0;
};

struct State {
    int warmup = 120;
    int frames = 300;
    int sites = 0;
    int presented = 0;
    bool armed = false;
    bool reported = false;
    uintptr_t exeStart = 0;  // the executable's mapped address range
    uintptr_t exeEnd = 0;
    uintptr_t exeBias = 0;  // load address minus the file's addresses
    uintptr_t hookBase = 0;
    Library libraries[kMaxLibraries] = {};
    int libraryCount = 0;
    Site siteTable[kMaxSites] = {};
    int siteCount = 0;
    long long ours = 0;
    long long total = 0;
    char out[512] = {};
};

// Constant-initialised, so it is ready before any constructor (ours or the game's) runs.
constinit State gState;

int EnvInt(const char* name, int fallback) {
    const char* text = getenv(name);
    return text != nullptr && *text != '\0' ? atoi(text) : fallback;
}

int FindExecutable(dl_phdr_info* info, size_t, void* data) {
    // The first object listed is the executable.
    auto* state = static_cast<State*>(data);
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (start < low) low = start;
        if (start + ph.p_memsz > high) high = start + ph.p_memsz;
    }
    state->exeBias = info->dlpi_addr;
    state->exeStart = low;
    state->exeEnd = high;
    return 1;
}

bool IsOurs(uintptr_t address) {
    return address >= gState.exeStart && address < gState.exeEnd;
}

/// "libSDL2" of "/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0": the file name up to its version.
void ShortName(const char* path, char* out) {
    const char* base = strrchr(path, '/');
    base = base != nullptr ? base + 1 : path;
    int n = 0;
    while (base[n] != '\0' && n < kNameLength - 1) {
        if (base[n] == '-' || strncmp(base + n, ".so", 3) == 0) break;
        out[n] = base[n];
        ++n;
    }
    out[n] = '\0';
    if (n == 0) snprintf(out, kNameLength, "unknown");
}

/// Calls from these libraries are passed on to whoever called them.
bool PassesOn(const char* name) {
    static const char* const kRuntime[] = {"libc", "libstdc++", "libgcc_s", "ld", "libm"};
    for (const char* runtime : kRuntime) {
        if (strcmp(name, runtime) == 0) return true;
    }
    return false;
}

void CountLibrary(const char* name) {
    for (int i = 0; i < gState.libraryCount; ++i) {
        if (strcmp(gState.libraries[i].name, name) == 0) {
            ++gState.libraries[i].calls;
            return;
        }
    }
    if (gState.libraryCount == kMaxLibraries) return;
    Library& lib = gState.libraries[gState.libraryCount++];
    snprintf(lib.name, kNameLength, "%s", name);
    lib.calls = 1;
}

void CountSite(void* const* stack, int depth) {
    Site site{};
    site.calls = 1;
    for (int i = 0, n = 0; i < depth && n < kSiteFrames; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(stack[i]);
        // A return address points just past the call.
        if (IsOurs(address)) site.offsets[n++] = address - 1 - gState.exeBias;
    }
    for (int i = 0; i < gState.siteCount; ++i) {
        if (memcmp(gState.siteTable[i].offsets, site.offsets, sizeof site.offsets) == 0) {
            ++gState.siteTable[i].calls;
            return;
        }
    }
    if (gState.siteCount < kMaxSites) gState.siteTable[gState.siteCount++] = site;
}

void Attribute() {
    void* stack[kStackDepth];
    const int depth = backtrace(stack, kStackDepth);
    char name[kNameLength] = "unknown";
    for (int i = 0; i < depth; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(stack[i]);
        if (IsOurs(address)) {
            ++gState.ours;
            if (gState.sites > 0) CountSite(stack + i, depth - i);
            return;
        }
        Dl_info info{};
        if (dladdr(stack[i], &info) == 0 || info.dli_fname == nullptr) continue;
        if (reinterpret_cast<uintptr_t>(info.dli_fbase) == gState.hookBase) continue;
        ShortName(info.dli_fname, name);
        if (!PassesOn(name)) break;
    }
    CountLibrary(name);
}

inline void Count() {
    if (!gState.armed || !tMainThread || tInHook) return;
    tInHook = true;
    ++gState.total;
    Attribute();
    tInHook = false;
}

void Write(int fd, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) (void)!write(fd, line, static_cast<size_t>(n < 1024 ? n : 1023));
}

void Report() {
    if (gState.reported) return;
    gState.reported = true;
    const int frames = gState.presented - gState.warmup;
    if (frames <= 0) return;
    const int fd = gState.out[0] != '\0'
                       ? open(gState.out, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)
                       : 2;
    if (fd < 0) return;
    // Largest first.
    for (int i = 1; i < gState.libraryCount; ++i) {
        for (int j = i; j > 0 && gState.libraries[j].calls > gState.libraries[j - 1].calls; --j) {
            const Library swap = gState.libraries[j];
            gState.libraries[j] = gState.libraries[j - 1];
            gState.libraries[j - 1] = swap;
        }
    }
    char line[2048];
    int n = snprintf(line, sizeof line, "alloc: per frame over %d frames: ours %.1f", frames,
                     static_cast<double>(gState.ours) / frames);
    for (int i = 0; i < gState.libraryCount && n < static_cast<int>(sizeof line) - 64; ++i) {
        n += snprintf(line + n, sizeof line - n, ", %s %.1f", gState.libraries[i].name,
                      static_cast<double>(gState.libraries[i].calls) / frames);
    }
    n += snprintf(line + n, sizeof line - n, " (all %.1f)\n",
                  static_cast<double>(gState.total) / frames);
    (void)!write(fd, line, static_cast<size_t>(n));
    if (gState.sites > 0) {
        for (int i = 1; i < gState.siteCount; ++i) {
            for (int j = i; j > 0 && gState.siteTable[j].calls > gState.siteTable[j - 1].calls;
                 --j) {
                const Site swap = gState.siteTable[j];
                gState.siteTable[j] = gState.siteTable[j - 1];
                gState.siteTable[j - 1] = swap;
            }
        }
        for (int i = 0; i < gState.siteCount && i < gState.sites; ++i) {
            const Site& site = gState.siteTable[i];
            Write(fd, "alloc: ours at %lld", site.calls);
            for (uintptr_t offset : site.offsets) {
                if (offset != 0) Write(fd, " 0x%lx", static_cast<unsigned long>(offset));
            }
            Write(fd, "\n");
        }
    }
    if (fd != 2) close(fd);
}

long ResidentKb() {
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128] = {};
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    long pages = 0, resident = 0;
    if (sscanf(text, "%ld %ld", &pages, &resident) != 2) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void* WatchHeap(void* every) {
    const long ms = reinterpret_cast<long>(every);
    const timespec pause{ms / 1000, (ms % 1000) * 1000000};
    for (long elapsed = 0;; elapsed += ms) {
        const struct mallinfo2 heap = mallinfo2();
        const int fd = open(gState.out, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            Write(fd, "heap: pid=%d ms=%ld rss_kb=%ld in_use_kb=%zu free_kb=%zu mmapped_kb=%zu\n",
                  static_cast<int>(getpid()), elapsed, ResidentKb(), heap.uordblks / 1024,
                  heap.fordblks / 1024, heap.hblkhd / 1024);
            close(fd);
        }
        nanosleep(&pause, nullptr);
    }
    return nullptr;
}

__attribute__((constructor)) void Start() {
    tMainThread = true;
    tInHook = true;
    gState.warmup = EnvInt("TUG_ALLOC_WARMUP", 120);
    gState.frames = EnvInt("TUG_ALLOC_FRAMES", 300);
    gState.sites = EnvInt("TUG_ALLOC_SITES", 0);
    if (const char* out = getenv("TUG_ALLOC_OUT"))
        snprintf(gState.out, sizeof gState.out, "%s", out);
    dl_iterate_phdr(FindExecutable, &gState);
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&Start), &self) != 0) {
        gState.hookBase = reinterpret_cast<uintptr_t>(self.dli_fbase);
    }
    // The unwinder loads itself on first use; do that now, outside any count.
    void* stack[4];
    backtrace(stack, 4);
    tInHook = false;
    const long heapEvery = EnvInt("TUG_ALLOC_HEAP_MS", 0);
    if (heapEvery > 0 && gState.out[0] != '\0') {
        pthread_t watcher;
        if (pthread_create(&watcher, nullptr, WatchHeap, reinterpret_cast<void*>(heapEvery)) == 0) {
            pthread_detach(watcher);
        }
    }
}

__attribute__((destructor)) void Stop() {
    gState.armed = false;
    Report();
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    Count();
    return __libc_realloc(pointer, size);
}

void free(void* pointer) {
    __libc_free(pointer);
}

void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    Count();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) return 12;  // ENOMEM
    *out = pointer;
    return 0;
}

// The frame marker. The count runs from the end of one present to the end of another.
void SDL_RenderPresent(void* renderer) {
    using Present = void (*)(void*);
    static Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (real != nullptr) real(renderer);
    if (!tMainThread) return;
    ++gState.presented;
    if (gState.presented == gState.warmup) gState.armed = true;
    if (gState.presented == gState.warmup + gState.frames) {
        gState.armed = false;
        Report();
    }
}

}  // extern "C"
