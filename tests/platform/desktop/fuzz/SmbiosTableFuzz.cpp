// libFuzzer target: the firmware table parser behind the device identity on
// arbitrary bytes. It must never read past the table's stated length: bytes
// after it change nothing. A UUID it reports has the 8-4-4-4-12 upper-case
// hex form.
#include "desktop/DeviceFacts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr std::size_t HeaderSize = 8;

bool isUuidText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

std::size_t statedLength(std::span<const std::uint8_t> table)
{
    return static_cast<std::size_t>(table[4]) | static_cast<std::size_t>(table[5]) << 8
        | static_cast<std::size_t>(table[6]) << 16 | static_cast<std::size_t>(table[7]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> table(data, size);
    const platform::SmbiosIds ids = platform::parseSmbiosIds(table);
    require(ids.systemUuid.empty() || isUuidText(ids.systemUuid));
    if (size < HeaderSize)
        return 0;
    const std::size_t stated = statedLength(table);
    if (stated < size - HeaderSize) {
        // Only the stated table, in a buffer of its own so a read past it is caught.
        const std::vector<std::uint8_t> exact(data, data + HeaderSize + stated);
        require(platform::parseSmbiosIds(exact) == ids);
    }
    return 0;
}
