// libFuzzer target: the autostart entry codec on arbitrary bytes, read both as
// an entry's text and as a command to write. A command read from an entry
// must write back to an entry that reads as the same command, and a command
// that can be written must read back from its own entry.
#include "desktop/DesktopEntry_linux.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

const std::string Name = "Quorvel";

// The canonical command read back from an entry writes and reads unchanged.
void requireStable(const std::string& command)
{
    const std::optional<std::string> text = platform::DesktopEntry::textFor(Name, command);
    require(text.has_value());
    require(platform::DesktopEntry::commandOf(*text) == command);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (const std::optional<std::string> command = platform::DesktopEntry::commandOf(bytes))
        requireStable(*command);
    if (const std::optional<std::string> text = platform::DesktopEntry::textFor(Name, bytes)) {
        const std::optional<std::string> command = platform::DesktopEntry::commandOf(*text);
        require(command.has_value());
        requireStable(*command);
    }
    return 0;
}
