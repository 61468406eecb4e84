// Replaces the global allocation functions with counting ones that forward to
// malloc/free. Linked into every test program.

#include "support/common/alloc_count.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__APPLE__)
#include <malloc/malloc.h>
#else
#include <malloc.h>
#endif

namespace {
thread_local std::size_t allocations = 0;
// Bytes held and the most held since the last PeakHeap began; signed, since a
// block may be freed by another thread than the one that took it.
thread_local long long held = 0;
thread_local long long peak = 0;

long long block_size(void* p) {
#if defined(__APPLE__)
    return static_cast<long long>(malloc_size(p));
#else
    return static_cast<long long>(malloc_usable_size(p));
#endif
}

void* track(void* p) {
    if (p) {
        held += block_size(p);
        peak = std::max(peak, held);
    }
    return p;
}

void* counted(std::size_t n) {
    ++allocations;
    if (void* p = track(std::malloc(n == 0 ? 1 : n))) return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept {
    if (p) held -= block_size(p);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return track(std::malloc(n == 0 ? 1 : n));
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return track(std::malloc(n == 0 ? 1 : n));
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace support {

AllocationCount::AllocationCount() : start_(allocations) {}

std::size_t AllocationCount::count() const { return allocations - start_; }

PeakHeap::PeakHeap() : start_(held) { peak = held; }

std::size_t PeakHeap::bytes() const { return static_cast<std::size_t>(std::max(0LL, peak - start_)); }

}  // namespace support
