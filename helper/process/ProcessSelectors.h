#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sluicer {

// The game's processes as the application names them on the command line.
// Both lists are compared with lower-cased image names and paths later, so
// they are stored lower-cased (ASCII letters only, the rest of UTF-8 as is).
namespace ProcessSelectors {

// "--process": names joined by commas; empty items are skipped; each must be
// valid UTF-8, is lower-cased, and loses a final ".exe" when longer than four
// characters. nullopt when an item is not UTF-8 or no name was read.
std::optional<std::vector<std::string>> parseNames(std::string_view text);

// "--process-dir": folders joined by "|"; items of three bytes or fewer are
// skipped; each must be valid UTF-8, is lower-cased, has every "/" turned into
// "\" and ends in "\". Image paths are compared in that same form, on Linux
// too, so one rule serves both. nullopt when an item is not UTF-8 or no
// folder was read.
std::optional<std::vector<std::string>> parseFolders(std::string_view text);

bool isValidUtf8(std::string_view text);

} // namespace ProcessSelectors

} // namespace sluicer
