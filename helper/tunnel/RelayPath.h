#pragma once

#include "base/UniqueFd.h"
#include "pipe/SessionMaterial.h"
#include "tunnel/PacketSealer.h"
#include "tunnel/ReplayWindow.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace sluicer {

// One relay of the tunnel: its connected socket and its session (id, key,
// ticket, expiry), with the bookkeeping of hellos, refusals and expiry.
// The path lock guards every session field and the sealer, which has no lock
// of its own: sealing a packet takes this one lock once. The socket is set before the relay threads start and
// closed after they were joined; sends happen outside both locks.
//
//   no key -> installed -> hello pending -> acknowledged
//   entry paths only: refused twice 1501 ms apart, or expired -> dead;
//   any later accepted install revives the path.
class RelayPath {
public:
    enum class Install { NewSession, Renewed };
    enum class Accepted { Yes, WrongSession, Repeat, BadTag };
    enum class Refusal { HelloNow, TooSoon, GiveUp };
    enum class TimerDue { Nothing, ResendHello, Expired };

    static constexpr std::uint64_t HelloRetryMs = 1000;
    static constexpr std::uint64_t RefusalGraceMs = 1501;

    RelayPath(std::int32_t serverId, bool isExit, std::uint32_t address, std::uint16_t port);
    RelayPath(const RelayPath&) = delete;
    RelayPath& operator=(const RelayPath&) = delete;

    std::int32_t serverId() const { return m_serverId; }
    bool isExit() const { return m_isExit; }
    std::uint32_t address() const { return m_address; } // network order
    std::uint16_t port() const { return m_port; }        // host order

    int socketFd() const { return m_socket.get(); }
    void setSocket(platform::UniqueFd socket) { m_socket = std::move(socket); }
    void closeSocket() { m_socket.reset(); }

    // nullopt when the key cannot be imported or the lifetime is not above 0;
    // nothing changes then. A new session id re-keys, resets the replay
    // window and restarts the sequence; the same id keeps all three.
    std::optional<Install> install(const SessionMaterial& session, std::int64_t lifetimeMs, std::uint64_t nowTick,
        std::uint64_t nowUnixMicros);

    // One packet with the next sequence number into `output`; 0 without key.
    std::size_t seal(std::uint8_t kind, const unsigned char* plaintext, std::size_t length, unsigned char* output);
    // The same for a game datagram's copy, in one look: 0 too once the path is
    // dead, and then no sequence number is taken.
    std::size_t sealIfLive(std::uint8_t kind, const unsigned char* plaintext, std::size_t length,
        unsigned char* output);
    // The hello; notes it as pending since nowTick.
    std::size_t sealHello(unsigned char* output, std::uint64_t nowTick);

    // Steps 2 to 5 of accepting a packet from the relay, whose header was
    // parsed already. Opens in place: the plaintext ends up at packet + 20.
    Accepted accept(const RelayWire::Header& header, unsigned char* packet, std::size_t length,
        std::size_t& plaintextLength);

    void acknowledge();
    Refusal refuse(std::uint64_t nowTick);
    TimerDue timerCheck(std::uint64_t nowTick);

    bool isAcknowledged() const;
    bool isDead() const;
    std::uint8_t extraPathAllowance() const;
    std::uint64_t nextSequence() const;

    // At the end of the run: the key destroyed, the ticket zeroed.
    void closeSession();

private:
    std::size_t sealLocked(std::uint8_t kind, const unsigned char* plaintext, std::size_t length,
        unsigned char* output);

    const std::int32_t m_serverId;
    const bool m_isExit;
    const std::uint32_t m_address;
    const std::uint16_t m_port;
    platform::UniqueFd m_socket;

    mutable std::mutex m_lock;
    PacketSealer m_sealer;
    bool m_hasSession = false;
    RelayWire::SessionId m_sessionId{};
    TicketBlob m_ticket;
    std::uint64_t m_expiryTick = 0;
    std::uint64_t m_nextSequence = 0;
    ReplayWindow m_window;
    bool m_acknowledged = false;
    std::optional<std::uint64_t> m_helloPendingSince;
    std::optional<std::uint64_t> m_firstRefusal;
    bool m_dead = false;
};

} // namespace sluicer
