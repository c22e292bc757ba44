#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Pieces between separators, empty ones included; the empty text has none.
inline std::vector<std::string_view> splitOn(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    if (text.empty())
        return pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

} // namespace sluicer
