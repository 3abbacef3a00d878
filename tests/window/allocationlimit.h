#pragma once

// Memory running out, on demand: while an AllocationLimit lives, every allocation through
// operator new of more bytes than its limit fails with std::bad_alloc, as when memory has run
// out. A test program that uses it links allocationlimit.cpp, which replaces the program's
// operator new and delete.

#include <cstddef>

class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};
