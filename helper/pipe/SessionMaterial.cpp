/*
 * Decodes the three texts of a session, checks them against each other and keeps the result in
 * fixed arrays that are overwritten on destruction. decode holds each intermediate buffer in a
 * DecodedBytes, so every return path wipes it. Moving a session copies the arrays and then wipes
 * the source, which leaves one holder of the key.
 */
#include "pipe/SessionMaterial.h"

#include "pipe/KeyText.h"
#include "pipe/SecretWipe.h"

#include <algorithm>
#include <vector>

namespace sluicer {

namespace {

// Wipes a decoded buffer when the decode step leaves scope, whatever happened.
class DecodedBytes {
public:
    explicit DecodedBytes(std::optional<std::vector<unsigned char>> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    ~DecodedBytes()
    {
        if (m_bytes)
            wipeSecret(*m_bytes);
    }
    // Not copyable, so the decoded bytes have a single owner that wipes them.
    DecodedBytes(const DecodedBytes&) = delete;
    DecodedBytes& operator=(const DecodedBytes&) = delete;

    bool hasSize(std::size_t size) const { return m_bytes && m_bytes->size() == size; }
    bool isValid() const { return m_bytes.has_value(); }
    // Call only after isValid or hasSize has returned true; an empty optional must not be
    // dereferenced.
    const std::vector<unsigned char>& bytes() const { return *m_bytes; }

private:
    std::optional<std::vector<unsigned char>> m_bytes;
};

} // namespace

std::optional<SessionMaterial> SessionMaterial::decode(std::string_view sessionIdHex, std::string_view ticketBase64,
    std::string_view keyHex)
{
    const DecodedBytes sessionId(KeyText::hexDecode(sessionIdHex));
    const DecodedBytes ticketBytes(KeyText::base64Decode(ticketBase64));
    const DecodedBytes key(KeyText::hexDecode(keyHex));
    // The sizes must be settled first: the comparison and copies below rely on them and do no
    // bounds checks of their own.
    if (!sessionId.hasSize(SessionIdSize) || !ticketBytes.isValid() || !key.hasSize(KeySize))
        return std::nullopt;
    std::optional<TicketBlob> ticket = TicketBlob::read(ticketBytes.bytes());
    if (!ticket)
        return std::nullopt;
    const auto ticketSessionId = ticket->sessionId();
    if (!std::equal(ticketSessionId.begin(), ticketSessionId.end(), sessionId.bytes().begin())) {
        // TicketBlob has no destructor that wipes, so this local copy must be cleared by hand on
        // both ways out.
        ticket->wipe();
        return std::nullopt;
    }
    SessionMaterial material;
    std::copy(sessionId.bytes().begin(), sessionId.bytes().end(), material.m_sessionId.begin());
    std::copy(key.bytes().begin(), key.bytes().end(), material.m_key.begin());
    material.m_ticket = *ticket;
    ticket->wipe();
    return material;
}

SessionMaterial::SessionMaterial(SessionMaterial&& other) noexcept
    : m_sessionId(other.m_sessionId)
    , m_ticket(other.m_ticket)
    , m_key(other.m_key)
{
    // Moving an array only copies its bytes, so the source would otherwise keep the key.
    other.wipe();
}

SessionMaterial& SessionMaterial::operator=(SessionMaterial&& other) noexcept
{
    // Without this test, assigning a session to itself would wipe it.
    if (this != &other) {
        m_sessionId = other.m_sessionId;
        m_ticket = other.m_ticket;
        m_key = other.m_key;
        other.wipe();
    }
    return *this;
}

SessionMaterial::~SessionMaterial()
{
    wipe();
}

void SessionMaterial::wipe()
{
    wipeBytes(m_sessionId.data(), m_sessionId.size());
    m_ticket.wipe();
    wipeBytes(m_key.data(), m_key.size());
}

} // namespace sluicer
