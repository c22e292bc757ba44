#pragma once

#include <cstddef>

// A seam in write() and pwrite() for tests of code that must complete what the
// kernel completes only in part. While a ShortWrites lives, every write() and
// pwrite() made by code linked into the test moves at most `step` bytes, and
// every other call first fails with EINTR, as a full pipe and a signal would
// make it. Link quorvel_short_writes, which wraps both calls at link time.
// One at a time; the test's own thread only.
class ShortWrites {
public:
    explicit ShortWrites(std::size_t step = 3);
    ~ShortWrites();
    ShortWrites(const ShortWrites&) = delete;
    ShortWrites& operator=(const ShortWrites&) = delete;

    // Calls cut short or interrupted so far: 0 means the seam never acted.
    std::size_t cutCalls() const;
};
