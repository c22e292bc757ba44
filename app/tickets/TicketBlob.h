#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>

// The service's 56-byte relay ticket, unpacked. The application only checks
// it and reads the allowance, ids and times; the bytes themselves travel
// unchanged (base64 to sluicer and in the probe header, raw to the relay).
// Multi-byte numbers are big-endian on the wire.
struct TicketBlob {
    static constexpr qsizetype Size = 56;
    static constexpr std::uint8_t FormatByte = 1;
    static constexpr std::uint8_t MaxExtraPaths = 8;
    static constexpr std::uint32_t MaxLifetimeSeconds = 600;

    std::uint8_t format = 0;
    std::uint8_t version = 0;
    // How many entry paths the relay session admits besides the exit path.
    std::uint8_t extraPaths = 0;
    std::uint8_t reserved3 = 0;
    std::uint32_t relayId = 0;
    std::array<unsigned char, 8> sessionId{};
    std::array<unsigned char, 8> reserved16{};
    std::uint32_t issuedAt = 0;
    std::uint32_t expiresAt = 0;
    std::array<unsigned char, 24> reserved32{};
};

// Refused: another length than 56, byte 0 or 1 not 1, or an allowance above 8.
// The times are not judged here: that is the ticket item's business.
std::optional<TicketBlob> parseTicketBlob(QByteArrayView bytes);
