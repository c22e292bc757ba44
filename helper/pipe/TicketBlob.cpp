/*
 * Checks a ticket's length and first three bytes, then keeps all its bytes unchanged and reads
 * fields from fixed offsets on demand. Wiping is left to the holder, since copies are plain and
 * destruction clears nothing.
 */
#include "pipe/TicketBlob.h"

#include "packet/ByteOrder.h"
#include "pipe/SecretWipe.h"

#include <algorithm>

namespace sluicer {

namespace {

constexpr std::uint8_t KnownFormat = 1;
constexpr std::uint8_t KnownVersion = 1;
constexpr std::size_t RelayIdOffset = 4;
constexpr std::size_t SessionIdOffset = 8;

} // namespace

std::optional<TicketBlob> TicketBlob::read(std::span<const unsigned char> bytes)
{
    // The length test comes first, so the indexing is within bounds and the copy below exactly
    // fills the array.
    if (bytes.size() != Size || bytes[0] != KnownFormat || bytes[1] != KnownVersion || bytes[2] > MaxExtraPaths)
        return std::nullopt;
    TicketBlob ticket;
    std::copy(bytes.begin(), bytes.end(), ticket.bytes.begin());
    return ticket;
}

std::uint32_t TicketBlob::relayId() const
{
    return ByteOrder::load32(bytes.data() + RelayIdOffset);
}

std::array<unsigned char, 8> TicketBlob::sessionId() const
{
    std::array<unsigned char, 8> id{};
    // Copies bytes 8 to 15.
    std::copy_n(bytes.begin() + SessionIdOffset, id.size(), id.begin());
    return id;
}

void TicketBlob::wipe()
{
    wipeBytes(bytes.data(), bytes.size());
}

} // namespace sluicer
