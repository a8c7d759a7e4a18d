/*
 * Replaces the global operator new and delete with malloc and free, and adds to one shared atomic
 * total while at least one AllocationCounter is alive; a counter reports how far that total has
 * grown since its own construction.
 */
#include "tests/water/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> g_allocations{0};
std::atomic<int> g_counting{0};

void* Allocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed) > 0) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    // malloc(0) may return null, which the next line would take for exhaustion, so a request for
    // zero bytes asks for one.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tug::testing {

AllocationCounter::AllocationCounter() : start_(g_allocations.load()) {
    g_counting.fetch_add(1);
}
AllocationCounter::~AllocationCounter() {
    g_counting.fetch_sub(1);
}
std::int64_t AllocationCounter::count() const {
    return g_allocations.load() - start_;
}

}  // namespace tug::testing
