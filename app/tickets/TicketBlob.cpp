/*
 * Unpacks the fixed-size binary ticket into its fields. The length is checked first, and every
 * later read at a fixed offset relies on it. Format, version and allowance are checked next,
 * before the remaining fields are copied; the reserved bytes are kept without being judged.
 */
#include "tickets/TicketBlob.h"

#include <algorithm>

namespace {

constexpr qsizetype RelayIdOffset = 4;
constexpr qsizetype SessionIdOffset = 8;
constexpr qsizetype Reserved16Offset = 16;
constexpr qsizetype IssuedAtOffset = 24;
constexpr qsizetype ExpiresAtOffset = 28;
constexpr qsizetype Reserved32Offset = 32;

// Shifts in the most significant byte first, so 00 00 02 58 reads as 600 whatever the machine's
// own byte order.
std::uint32_t readBE32(QByteArrayView bytes, qsizetype offset)
{
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// N comes from the destination array, and no bounds are checked here: offset + N must lie within
// the ticket, as 32 + 24 = 56 just does.
template <std::size_t N>
void copyBytes(QByteArrayView bytes, qsizetype offset, std::array<unsigned char, N>& out)
{
    const auto* first = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    std::copy(first, first + N, out.begin());
}

} // namespace

std::optional<TicketBlob> parseTicketBlob(QByteArrayView bytes)
{
    if (bytes.size() != TicketBlob::Size)
        return std::nullopt;
    TicketBlob blob;
    blob.format = static_cast<std::uint8_t>(bytes[0]);
    blob.version = static_cast<std::uint8_t>(bytes[1]);
    blob.extraPaths = static_cast<std::uint8_t>(bytes[2]);
    if (blob.format != TicketBlob::FormatByte || blob.version != TicketBlob::FormatByte
        || blob.extraPaths > TicketBlob::MaxExtraPaths)
        return std::nullopt;
    blob.reserved3 = static_cast<std::uint8_t>(bytes[3]);
    blob.relayId = readBE32(bytes, RelayIdOffset);
    copyBytes(bytes, SessionIdOffset, blob.sessionId);
    copyBytes(bytes, Reserved16Offset, blob.reserved16);
    blob.issuedAt = readBE32(bytes, IssuedAtOffset);
    blob.expiresAt = readBE32(bytes, ExpiresAtOffset);
    copyBytes(bytes, Reserved32Offset, blob.reserved32);
    return blob;
}
