/*
 * Builds and checks tickets under one secret, keeping no record of those issued. issue writes the
 * fields at fixed offsets, authenticates them and derives the session key; keyFor checks the same
 * layout and derives the same key from the session id inside, and verifies adds the relay id. A
 * layout change has to reach all three.
 */
#include "TicketMint.h"

#include <algorithm>
#include <ctime>

namespace {

std::string hexOf(const RelayCrypto::Bytes& bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
        text += Digits[b >> 4];
        text += Digits[b & 15];
    }
    return text;
}

// Most significant byte first, the order keyFor and verifies read back: 258 becomes 0, 0, 1, 2.
// The four bytes must already exist.
void putU32(RelayCrypto::Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

} // namespace

std::string TicketMint::Issued::sessionIdHex() const
{
    return hexOf(sessionId);
}

std::string TicketMint::Issued::keyHex() const
{
    return hexOf(key);
}

std::string TicketMint::Issued::ticketBase64() const
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // 56 bytes make 18 full groups and one of two bytes, so a ticket's text is 76 characters
    // ending in one '='.
    for (std::size_t i = 0; i < ticket.size(); i += 3) {
        const std::size_t left = ticket.size() - i;
        std::uint32_t group = std::uint32_t{ticket[i]} << 16;
        if (left > 1)
            group |= std::uint32_t{ticket[i + 1]} << 8;
        if (left > 2)
            group |= ticket[i + 2];
        text += Alphabet[(group >> 18) & 63];
        text += Alphabet[(group >> 12) & 63];
        text += left > 1 ? Alphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? Alphabet[group & 63] : '=';
    }
    return text;
}

TicketMint::TicketMint()
    : m_secret(RelayCrypto::randomBytes(32))
{
}

TicketMint::TicketMint(RelayCrypto::Bytes secret)
    : m_secret(std::move(secret))
{
}

TicketMint::Issued TicketMint::issue(std::uint32_t relayId, std::uint8_t extraPaths, std::uint32_t lifetimeSeconds,
    const RelayCrypto::Bytes& sessionId) const
{
    Issued issued;
    // An id of any size but 8, empty included, starts a new session.
    issued.sessionId = sessionId.size() == 8 ? sessionId : RelayCrypto::randomBytes(8);
    // Bytes 16 to 23 stay random; the rest is overwritten below.
    issued.ticket = RelayCrypto::randomBytes(56);
    issued.ticket[0] = 1;
    issued.ticket[1] = 1;
    issued.ticket[2] = extraPaths;
    issued.ticket[3] = 0;
    putU32(issued.ticket, 4, relayId);
    std::copy(issued.sessionId.begin(), issued.sessionId.end(), issued.ticket.begin() + 8);
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    putU32(issued.ticket, 24, now);
    putU32(issued.ticket, 28, now + lifetimeSeconds);
    // Comes after the fields are written, since a later change to the first 32 bytes would break
    // the match in keyFor.
    const RelayCrypto::Bytes mac = RelayCrypto::hmacSha256(m_secret, {issued.ticket.begin(), issued.ticket.begin() + 32});
    std::copy_n(mac.begin(), 24, issued.ticket.begin() + 32);
    issued.key = keyForSession(issued.sessionId);
    return issued;
}

std::optional<RelayCrypto::Bytes> TicketMint::keyFor(const RelayCrypto::Bytes& ticket) const
{
    // The size test comes first, so the fixed offsets below stay in range.
    if (ticket.size() != 56 || ticket[0] != 1 || ticket[1] != 1 || ticket[2] > 8)
        return std::nullopt;
    const RelayCrypto::Bytes mac = RelayCrypto::hmacSha256(m_secret, {ticket.begin(), ticket.begin() + 32});
    if (!std::equal(mac.begin(), mac.begin() + 24, ticket.begin() + 32))
        return std::nullopt;
    std::uint32_t expiresAt = 0;
    for (std::size_t i = 28; i < 32; ++i)
        expiresAt = (expiresAt << 8) | ticket[i];
    // A ticket still passes during its expiry second.
    if (static_cast<std::uint32_t>(std::time(nullptr)) > expiresAt)
        return std::nullopt;
    return keyForSession({ticket.begin() + 8, ticket.begin() + 16});
}

bool TicketMint::verifies(const RelayCrypto::Bytes& ticket, std::uint32_t relayId) const
{
    if (!keyFor(ticket))
        return false;
    std::uint32_t named = 0;
    for (std::size_t i = 4; i < 8; ++i)
        named = (named << 8) | ticket[i];
    return named == relayId;
}

RelayCrypto::Bytes TicketMint::keyForSession(const RelayCrypto::Bytes& sessionId) const
{
    // The prefix makes an 11-byte message, never the 32 bytes a ticket's authenticator covers,
    // which keeps the two HMAC uses apart.
    RelayCrypto::Bytes message{'k', 'e', 'y'};
    message.insert(message.end(), sessionId.begin(), sessionId.end());
    return RelayCrypto::hmacSha256(m_secret, message);
}
