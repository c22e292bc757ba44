/*
 * Decodes hexadecimal and Base64 text into bytes, refusing the whole text at the first character
 * outside the alphabet. Each decoder reserves its output up front and wipes what it has already
 * decoded before it reports failure, so no partial key stays in freed memory.
 */
#include "pipe/KeyText.h"

#include "pipe/SecretWipe.h"

namespace sluicer::KeyText {

namespace {

int base64Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

constexpr int Base64DanglingBits = 6;

} // namespace

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<unsigned char>> hexDecode(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    // The exact final size: growing later would free an older buffer without wiping it.
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            wipeSecret(bytes);
            return std::nullopt;
        }
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return bytes;
}

std::optional<std::vector<unsigned char>> base64Decode(std::string_view text)
{
    for (int padding = 0; padding < 2 && !text.empty() && text.back() == '='; ++padding)
        text.remove_suffix(1);
    std::vector<unsigned char> bytes;
    // An upper bound for the same reason, as four characters give three bytes.
    bytes.reserve(text.size() * 3 / 4 + 1);
    unsigned pending = 0;
    int pendingBits = 0;
    for (const char c : text) {
        const int digit = base64Digit(c);
        if (digit < 0) {
            wipeSecret(bytes);
            return std::nullopt;
        }
        // Old bits run off the top of the unsigned value harmlessly; only the lowest pendingBits
        // are still owed. For "TWE=", T (19) and W (22) give 1238 with 12 bits, and shifting by 4
        // yields 77, "M".
        pending = (pending << 6) | static_cast<unsigned>(digit);
        pendingBits += 6;
        if (pendingBits >= 8) {
            pendingBits -= 8;
            bytes.push_back(static_cast<unsigned char>((pending >> pendingBits) & 0xFF));
        }
    }
    // One character past a group of four leaves 6 bits, too few for a byte; two leave 4 and three
    // leave 2.
    if (pendingBits == Base64DanglingBits) {
        wipeSecret(bytes);
        return std::nullopt;
    }
    return bytes;
}

} // namespace sluicer::KeyText
