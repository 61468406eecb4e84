// Replaces the global allocation functions with counting ones that forward to
// malloc/free. Linked into every test program.

#include "support/alloc_count.hpp"

#include <cstdlib>
#include <new>

namespace {
// This is thread-local, so allocations made by other test threads never show up in a count.
thread_local std::size_t allocations = 0;

void* counted(std::size_t n) {
    ++allocations;
    // A zero-byte request still gets one byte, so each call returns a distinct non-null pointer.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
// The nothrow forms count as well, but they return null on failure instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n == 0 ? 1 : n);
}
// Freeing is not counted. A count measures only calls to operator new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace support {

// The constructor snapshots the thread's running total. count() gives the difference, so it
// includes every allocation since construction.
AllocationCount::AllocationCount() : start_(allocations) {}

std::size_t AllocationCount::count() const { return allocations - start_; }

}  // namespace support
