#pragma once

#include "pipe/TicketBlob.h"

#include <array>
#include <optional>
#include <string_view>

namespace sluicer {

// One relay session as the application hands it over: the 8-byte session id,
// the ticket and the 32-byte AES-256-GCM key, decoded from their text and
// checked against each other. The tunnel installs it into a relay path.
// Destroying it overwrites every byte.
class SessionMaterial {
public:
    static constexpr std::size_t SessionIdSize = 8;
    static constexpr std::size_t KeySize = 32;

    // nullopt when the id is not exactly 8 bytes of hex, the ticket not valid
    // Base64 of a valid TicketBlob, the ticket's own session id (bytes 8-15)
    // not the given id, or the key not exactly 32 bytes of hex. Decoded bytes
    // are wiped on every outcome.
    static std::optional<SessionMaterial> decode(std::string_view sessionIdHex, std::string_view ticketBase64,
        std::string_view keyHex);

    SessionMaterial(const SessionMaterial& other) = default;
    SessionMaterial& operator=(const SessionMaterial& other) = default;
    SessionMaterial(SessionMaterial&& other) noexcept;
    SessionMaterial& operator=(SessionMaterial&& other) noexcept;
    ~SessionMaterial();

    const std::array<unsigned char, SessionIdSize>& sessionId() const { return m_sessionId; }
    const TicketBlob& ticket() const { return m_ticket; }
    const std::array<unsigned char, KeySize>& key() const { return m_key; }

private:
    SessionMaterial() = default;
    void wipe();

    std::array<unsigned char, SessionIdSize> m_sessionId{};
    TicketBlob m_ticket;
    std::array<unsigned char, KeySize> m_key{};
};

} // namespace sluicer
