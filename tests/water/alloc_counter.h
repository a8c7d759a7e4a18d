#pragma once
// Counts heap allocations made through operator new while a counter is alive (this test
// program replaces the global operator new for it).
#include <cstdint>

namespace tug::testing {

class AllocationCounter {
  public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    std::int64_t count() const;

  private:
    std::int64_t start_;
};

}  // namespace tug::testing
