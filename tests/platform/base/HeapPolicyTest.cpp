#include "base/HeapPolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <malloc.h>

using platform::HeapPolicy;

namespace {

// Held through a volatile pointer, so the compiler keeps each block.
void* touched(std::size_t bytes)
{
    auto* volatile block = static_cast<char*>(std::malloc(bytes));
    block[0] = 1;
    block[bytes - 1] = 1;
    return block;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_OWN_ALLOCATOR 1
#endif
#endif

// A large block released earlier raises the C library's threshold, after
// which blocks of a few hundred kilobytes would stay in the heap; with the
// policy they come from the kernel and go back to it.
TEST(HeapPolicy, LargeBlocksGoBackToTheKernel)
{
#ifdef QUORVEL_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#else
    std::free(touched(4 * 1024 * 1024));
    ASSERT_TRUE(HeapPolicy::returnLargeBlocks());
    const std::size_t before = mallinfo2().hblkhd;
    void* block = touched(3 * HeapPolicy::LargeBlockBytes);
    EXPECT_GE(mallinfo2().hblkhd, before + 3 * HeapPolicy::LargeBlockBytes);
    std::free(block);
    EXPECT_EQ(mallinfo2().hblkhd, before);
#endif
}
