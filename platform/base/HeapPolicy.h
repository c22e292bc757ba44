#pragma once

#include <cstddef>

namespace platform {

// How the process's heap gives memory back. The C library serves a block at
// least as large as its threshold straight from the kernel and returns it on
// release; it raises that threshold each time such a block is released, so a
// program that decodes pictures and draws into buffers of a few hundred
// kilobytes soon keeps them all in its heap, resident for good. The window,
// open for hours beside a game, fixes the threshold instead.
class HeapPolicy {
public:
    static constexpr std::size_t LargeBlockBytes = 128 * 1024;

    // From now on every block of LargeBlockBytes or more goes back to the
    // kernel once released. False when the C library refuses.
    static bool returnLargeBlocks();
};

} // namespace platform
