#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sluicer {

// Numbers typed on the command line. Both readers saturate instead of
// overflowing, so any text gives a defined value that the caller range-checks.
namespace DecimalText {

// Read the way C's atoi reads (leading blanks, an optional sign, digits up to
// the first other character, no digits giving 0), but clamped to the int64
// range instead of being undefined on overflow.
std::int64_t leadingNumber(std::string_view text);

// leadingNumber() kept to its low 16 bits, as C's atoi stored into a port.
std::uint16_t leadingPort(std::string_view text);

// The whole text must be decimal digits (no sign, no blanks, not empty);
// values above the uint64 range read as its maximum.
std::optional<std::uint64_t> wholeNumber(std::string_view text);

} // namespace DecimalText

} // namespace sluicer
