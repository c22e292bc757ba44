#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace sluicer {

// The service's 56-byte relay ticket, opaque to sluicer apart from the fields
// it checks or reads. The bytes are carried unchanged in every hello.
struct TicketBlob {
    static constexpr std::size_t Size = 56;
    static constexpr std::size_t MaxExtraPaths = 8;

    std::array<unsigned char, Size> bytes{};

    std::uint8_t extraPathAllowance() const { return bytes[2]; }
    std::uint32_t relayId() const;
    std::array<unsigned char, 8> sessionId() const;

    // Refused: another length, format (byte 0) or version (byte 1) not 1, or
    // more than eight extra paths (byte 2).
    static std::optional<TicketBlob> read(std::span<const unsigned char> bytes);
    void wipe();
};

} // namespace sluicer
