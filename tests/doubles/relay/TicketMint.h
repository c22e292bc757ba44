#pragma once

#include "RelayCrypto.h"

#include <cstdint>
#include <optional>
#include <string>

// How the stand-in service and relays agree on session keys without a key in
// any program: the relays' secret is made per run. A ticket's last 24 bytes
// are the HMAC-SHA256 of that secret over its first 32, so a relay can tell a
// ticket the service issued; the session key is the HMAC of the secret over
// the session id, so a renewed ticket for the same session keeps its key.
class TicketMint {
public:
    struct Issued {
        RelayCrypto::Bytes sessionId; // 8 bytes
        RelayCrypto::Bytes ticket;    // 56 bytes
        RelayCrypto::Bytes key;       // 32 bytes

        std::string sessionIdHex() const;
        std::string ticketBase64() const;
        std::string keyHex() const;
    };

    // A fresh random secret.
    TicketMint();
    explicit TicketMint(RelayCrypto::Bytes secret);

    const RelayCrypto::Bytes& secret() const { return m_secret; }

    // A new session, or with `sessionId` a renewal of that session.
    Issued issue(std::uint32_t relayId, std::uint8_t extraPaths, std::uint32_t lifetimeSeconds,
        const RelayCrypto::Bytes& sessionId = {}) const;
    // The key for a ticket as a relay checks it: 56 bytes, format and version
    // 1, at most eight extra paths, our own authenticator, not expired;
    // nullopt otherwise.
    std::optional<RelayCrypto::Bytes> keyFor(const RelayCrypto::Bytes& ticket) const;
    // As keyFor, and the ticket names this relay.
    bool verifies(const RelayCrypto::Bytes& ticket, std::uint32_t relayId) const;

private:
    RelayCrypto::Bytes keyForSession(const RelayCrypto::Bytes& sessionId) const;

    RelayCrypto::Bytes m_secret;
};
