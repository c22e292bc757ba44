#include "ShortWrites.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/types.h>

extern "C" {
ssize_t __real_write(int fd, const void* buffer, std::size_t size);
ssize_t __real_pwrite(int fd, const void* buffer, std::size_t size, off_t offset);
ssize_t __real_pwrite64(int fd, const void* buffer, std::size_t size, off_t offset);
}

namespace {

// The linker's wrap gives no room for an object: the seam's state is the
// process's, as the calls it stands in for are.
std::atomic<std::size_t> g_step{0};
std::atomic<std::size_t> g_calls{0};
std::atomic<bool> g_interruptNext{false};

// Moves at most the seam's step of size through call, or fails with EINTR on
// every other call; passes everything through while no ShortWrites lives.
template <typename Call>
ssize_t cutShort(std::size_t size, Call call)
{
    const std::size_t step = g_step.load();
    if (step == 0 || size == 0)
        return call(size);
    ++g_calls;
    const bool interrupt = g_interruptNext.load();
    g_interruptNext = !interrupt;
    if (interrupt) {
        errno = EINTR;
        return -1;
    }
    return call(std::min(size, step));
}

} // namespace

extern "C" {

ssize_t __wrap_write(int fd, const void* buffer, std::size_t size)
{
    return cutShort(size, [&](std::size_t move) { return __real_write(fd, buffer, move); });
}

ssize_t __wrap_pwrite(int fd, const void* buffer, std::size_t size, off_t offset)
{
    return cutShort(size, [&](std::size_t move) { return __real_pwrite(fd, buffer, move, offset); });
}

ssize_t __wrap_pwrite64(int fd, const void* buffer, std::size_t size, off_t offset)
{
    return cutShort(size, [&](std::size_t move) { return __real_pwrite64(fd, buffer, move, offset); });
}

} // extern "C"

ShortWrites::ShortWrites(std::size_t step)
{
    g_calls = 0;
    g_interruptNext = true;
    g_step = std::max<std::size_t>(step, 1);
}

ShortWrites::~ShortWrites()
{
    g_step = 0;
}

std::size_t ShortWrites::cutCalls() const
{
    return g_calls.load();
}
