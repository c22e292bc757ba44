// libFuzzer target: the hex and Base64 readers of the pipe's key material and
// the ticket blob. Both readers must give back exactly what a plain encoder
// wrote, refuse what is not in their alphabet, and the ticket reader must
// take its bytes unchanged or refuse them.
#include "pipe/KeyText.h"
#include "RelayFixtures.h"
#include "pipe/TicketBlob.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using RelayFixtures::base64;
using RelayFixtures::hex;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// The rule hexDecode() is held to, written out independently: an even number of digits in either
// case. Empty text passes, so it must decode to a value and not be refused.
bool isHexText(std::string_view text)
{
    if (text.size() % 2 != 0)
        return false;
    for (const char c : text) {
        const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit)
            return false;
    }
    return true;
}

// Decoding loses the case of the digits and hex() writes small letters, so "AB" can only be
// compared with its re-encoding as "ab".
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Tests both directions: the input taken as text, which is often refused, and the input taken as
// raw bytes, whose encoding must be accepted and decode back to them.
void checkHex(std::string_view text, std::span<const unsigned char> bytes)
{
    const auto decoded = sluicer::KeyText::hexDecode(text);
    require(decoded.has_value() == isHexText(text));
    if (decoded)
        require(hex(*decoded) == lowered(text));
    const auto again = sluicer::KeyText::hexDecode(hex(Bytes(bytes.begin(), bytes.end())));
    require(again && std::equal(again->begin(), again->end(), bytes.begin(), bytes.end()));
}

void checkBase64(std::string_view text, std::span<const unsigned char> bytes)
{
    if (const auto decoded = sluicer::KeyText::base64Decode(text)) {
        std::size_t symbols = text.size();
        // Takes off two padding signs at most; a third would stay counted as a symbol and make the
        // size check below fail.
        while (symbols > 0 && text.size() - symbols < 2 && text[symbols - 1] == '=')
            --symbols;
        // Each symbol carries 6 bits and the incomplete last byte is dropped: "QUI=" has 3
        // symbols, 18 bits, so 2 bytes.
        require(decoded->size() == symbols * 6 / 8);
        const auto again = sluicer::KeyText::base64Decode(base64(*decoded));
        require(again && *again == *decoded);
    }
    const auto again = sluicer::KeyText::base64Decode(base64(Bytes(bytes.begin(), bytes.end())));
    require(again && std::equal(again->begin(), again->end(), bytes.begin(), bytes.end()));
}

void checkTicket(std::span<const unsigned char> bytes)
{
    // The size is compared first, so the three header bytes are looked at only in input of the
    // full length.
    const bool valid = bytes.size() == sluicer::TicketBlob::Size && bytes[0] == 1 && bytes[1] == 1
        && bytes[2] <= sluicer::TicketBlob::MaxExtraPaths;
    const auto ticket = sluicer::TicketBlob::read(bytes);
    require(ticket.has_value() == valid);
    if (ticket)
        require(std::equal(ticket->bytes.begin(), ticket->bytes.end(), bytes.begin(), bytes.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const unsigned char> bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkHex(text, bytes);
    checkBase64(text, bytes);
    checkTicket(bytes);
    return 0;
}
