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

}  // namespace support
