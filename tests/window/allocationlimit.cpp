/*
 * Replaces the program's global operator new and delete with malloc and free behind one atomic
 * byte limit shared by all threads: a request above the limit throws std::bad_alloc, or gives null
 * in the nothrow forms. AllocationLimit sets the limit when built and resets it to the largest
 * size_t when destroyed, so a nested limit, on its destruction, lifts the outer one as well.
 */
#include "allocationlimit.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// The largest size_t means no limit, since no request can exceed it.
std::atomic<std::size_t> limit{std::numeric_limits<std::size_t>::max()};

void* allocate(std::size_t size)
{
    // Relaxed order is enough: only the limit's value matters, not its order against other memory.
    if (size > limit.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    // malloc(0) may return null, so a zero-byte request asks for one byte and still gets a
    // distinct pointer.
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* allocateOrNull(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

AllocationLimit::AllocationLimit(std::size_t bytes)
{
    limit = bytes;
}

AllocationLimit::~AllocationLimit()
{
    limit = std::numeric_limits<std::size_t>::max();
}

// Every form of the plain operators is replaced, so that each allocation and its release meet
// the same allocator (malloc and free, which a sanitizer still watches).
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
