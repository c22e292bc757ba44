#pragma once

#include <string>
#include <string_view>

namespace sluicer {

// Lower case for ASCII letters only: executable names compare the same way
// whatever the locale, as the command line's selectors are read.
inline std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

} // namespace sluicer
