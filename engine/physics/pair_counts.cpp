#include "engine/physics/pair_counts.h"

#include <utility>

namespace tug {

namespace {
constexpr std::size_t kFirstCapacity = 512;

void Order(std::uintptr_t& a, std::uintptr_t& b) {
    if (b < a) std::swap(a, b);
}
}  // namespace

PairCounts::PairCounts() : slots_(kFirstCapacity) {}

std::size_t PairCounts::Home(std::uintptr_t a, std::uintptr_t b) const {
    // Owners are heap addresses: mix the bits so neighbours spread over the table.
    std::uint64_t h = static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(b) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= h >> 29;
    return static_cast<std::size_t>(h) & (slots_.size() - 1);
}

std::size_t PairCounts::Find(std::uintptr_t a, std::uintptr_t b) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Home(a, b);
    while (slots_[i].a != 0 && !(slots_[i].a == a && slots_[i].b == b)) i = (i + 1) & mask;
    return i;
}

int PairCounts::Count(std::uintptr_t a, std::uintptr_t b) const {
    Order(a, b);
    if (a == 0) return 0;
    return slots_[Find(a, b)].count;
}

int PairCounts::Add(std::uintptr_t a, std::uintptr_t b, int delta) {
    Order(a, b);
    if (a == 0) return 0;
    std::size_t i = Find(a, b);
    Slot& slot = slots_[i];
    if (slot.a != 0) {
        const int before = slot.count;
        slot.count += delta;
        if (slot.count <= 0) Erase(i);
        return before;
    }
    if (delta <= 0) return 0;
    // At most half full, so probes stay short and an empty slot always ends a search.
    if (2 * (size_ + 1) > slots_.size()) {
        Grow();
        i = Find(a, b);
    }
    slots_[i] = {a, b, delta};
    ++size_;
    return 0;
}

void PairCounts::Erase(std::size_t index) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = index;
    // Entries after the hole whose home lies at or before it move back into it, so that every
    // entry stays reachable from its home without crossing an empty slot.
    for (std::size_t i = (hole + 1) & mask; slots_[i].a != 0; i = (i + 1) & mask) {
        const std::size_t home = Home(slots_[i].a, slots_[i].b);
        const bool between = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
        if (between) continue;
        slots_[hole] = slots_[i];
        hole = i;
    }
    slots_[hole] = {};
    --size_;
}

void PairCounts::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.a != 0) slots_[Find(slot.a, slot.b)] = slot;
    }
}

}  // namespace tug
