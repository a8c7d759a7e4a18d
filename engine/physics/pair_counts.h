#pragma once
// PairCounts: how many pieces of one collider touch another, per unordered pair of owners.
//
// Contacts begin and end by the hundred per step in a pile of water drops, so this is an
// open-addressing table (linear probing, deletion by shifting back) in one array: adding and
// removing cost a probe or two and allocate nothing once the table has grown to the largest
// number of pairs seen. Only lookups by pair are offered; there is no order to iterate in.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tug {

class PairCounts {
  public:
    PairCounts();

    /// Adds `delta` to the count of the pair (a, b), in either order; a pair whose count falls to
    /// zero or below is dropped, and a negative delta on a pair not held does nothing. Returns
    /// the count before.
    int Add(std::uintptr_t a, std::uintptr_t b, int delta);
    /// The pair's count, 0 when it is not held.
    int Count(std::uintptr_t a, std::uintptr_t b) const;
    /// Pairs held.
    std::size_t size() const { return size_; }

  private:
    struct Slot {
        std::uintptr_t a = 0;  // the smaller key; 0 marks an empty slot
        std::uintptr_t b = 0;
        int count = 0;
    };
    std::size_t Home(std::uintptr_t a, std::uintptr_t b) const;
    /// The slot holding (a, b), or the empty slot where it would go.
    std::size_t Find(std::uintptr_t a, std::uintptr_t b) const;
    void Erase(std::size_t index);
    void Grow();

    std::vector<Slot> slots_;  // a power of two long
    std::size_t size_ = 0;
};

}  // namespace tug
