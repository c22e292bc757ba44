#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sluicer {

// Key material travels as text in the pipe messages: session ids and keys as
// hexadecimal, tickets as standard Base64.
namespace KeyText {

// 0 to 15 for 0-9, a-f, A-F; -1 for anything else.
int hexDigitValue(char c);

// Even length, each pair of 0-9, a-f, A-F one byte, high digit first.
std::optional<std::vector<unsigned char>> hexDecode(std::string_view text);

// Standard alphabet. At most two trailing "=" are dropped; every other
// character must be in the alphabet; a lone dangling character fails, 2 or 4
// leftover bits are dropped. The empty text gives no bytes.
std::optional<std::vector<unsigned char>> base64Decode(std::string_view text);

} // namespace KeyText

} // namespace sluicer
