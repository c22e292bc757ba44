#include "pipe/SecretWipe.h"

#include <cstring>

namespace sluicer {

void wipeBytes(void* data, std::size_t size)
{
    if (data && size > 0)
        ::explicit_bzero(data, size);
}

void wipeSecret(std::string& text)
{
    // The whole capacity: a string that shrank keeps old bytes past its size.
    text.resize(text.capacity());
    wipeBytes(text.data(), text.size());
    text.clear();
}

void wipeSecret(std::vector<unsigned char>& bytes)
{
    bytes.resize(bytes.capacity());
    wipeBytes(bytes.data(), bytes.size());
    bytes.clear();
}

} // namespace sluicer
