#include "common/RandomBytes.h"

#include <sys/random.h>

#include <cerrno>

bool randomBytes(void* buffer, std::size_t length)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    // Requests above 256 bytes may come back short, and a signal may cut one.
    while (filled < length) {
        const ssize_t got = ::getrandom(out + filled, length - filled, GRND_NONBLOCK);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}
