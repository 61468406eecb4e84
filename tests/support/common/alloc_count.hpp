#pragma once

#include <cstddef>

namespace support {

// Counts the global operator new calls made by this thread while alive.
// Shows that a hot path allocates nothing.
class AllocationCount {
public:
    AllocationCount();
    std::size_t count() const;

private:
    std::size_t start_;
};

// The most heap memory this thread held through operator new at any moment
// while alive, beyond what it held at the start. Shows how much memory a
// task needs at its peak.
class PeakHeap {
public:
    PeakHeap();
    std::size_t bytes() const;

private:
    long long start_;
};

}  // namespace support
