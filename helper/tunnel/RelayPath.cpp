/*
 * Keeps the state of one relay session and decides what each event means for it, without sending
 * anything itself. install() supplies key, ticket and expiry; the sealing methods draw from one
 * sequence counter, and accept() filters and opens what comes back. acknowledge(), refuse() and
 * timerCheck() move the hello, refusal and expiry state, and the caller acts on the returned
 * value. All tick arguments must come from the same clock, since they are subtracted from each
 * other.
 */
#include "tunnel/RelayPath.h"

namespace sluicer {

RelayPath::RelayPath(std::int32_t serverId, bool isExit, std::uint32_t address, std::uint16_t port)
    : m_serverId(serverId)
    , m_isExit(isExit)
    , m_address(address)
    , m_port(port)
{
}

std::optional<RelayPath::Install> RelayPath::install(const SessionMaterial& session, std::int64_t lifetimeMs,
    std::uint64_t nowTick, std::uint64_t nowUnixMicros)
{
    if (lifetimeMs <= 0)
        return std::nullopt;
    const std::lock_guard guard(m_lock);
    Install outcome = Install::Renewed;
    if (!m_hasSession || session.sessionId() != m_sessionId) {
        // Importing is the one step here that can fail, so it comes before any field is changed.
        if (!m_sealer.importKey(session.key()))
            return std::nullopt;
        m_hasSession = true;
        m_sessionId = session.sessionId();
        m_window.reset();
        m_acknowledged = false;
        // Never reuse a nonce: a new session starts at the wall clock unless
        // the counter already ran past it.
        m_nextSequence = nowUnixMicros > m_nextSequence ? nowUnixMicros : m_nextSequence + 1;
        outcome = Install::NewSession;
    }
    m_ticket = session.ticket();
    // A renewal counts from now and does not extend the old expiry: tick 5000 with a lifetime of
    // 60000 gives 65000, and timerCheck() reports expiry from 65001 on.
    m_expiryTick = nowTick + static_cast<std::uint64_t>(lifetimeMs);
    m_firstRefusal.reset();
    m_dead = false;
    return outcome;
}

std::size_t RelayPath::seal(std::uint8_t kind, const unsigned char* plaintext, std::size_t length,
    unsigned char* output)
{
    const std::lock_guard guard(m_lock);
    return sealLocked(kind, plaintext, length, output);
}

std::size_t RelayPath::sealIfLive(std::uint8_t kind, const unsigned char* plaintext, std::size_t length,
    unsigned char* output)
{
    const std::lock_guard guard(m_lock);
    return m_dead ? 0 : sealLocked(kind, plaintext, length, output);
}

// The caller must hold m_lock; the mutex is not recursive, so locking again here would not work.
std::size_t RelayPath::sealLocked(std::uint8_t kind, const unsigned char* plaintext, std::size_t length,
    unsigned char* output)
{
    if (!m_hasSession)
        return 0;
    // The number is spent even if sealing then fails. A gap in the sequence is acceptable, a
    // reused nonce is not.
    const std::uint64_t sequence = m_nextSequence++;
    return m_sealer.seal(RelayWire::ToRelay, kind, m_sessionId, sequence, plaintext, length, output);
}

std::size_t RelayPath::sealHello(unsigned char* output, std::uint64_t nowTick)
{
    const std::lock_guard guard(m_lock);
    if (!m_hasSession)
        return 0;
    const std::uint64_t sequence = m_nextSequence++;
    const std::size_t length = m_sealer.sealHello(m_sessionId, sequence, m_ticket.bytes, output);
    // Each resend moves this mark, so the next retry is again a full HelloRetryMs away.
    if (length > 0)
        m_helloPendingSince = nowTick;
    return length;
}

RelayPath::Accepted RelayPath::accept(const RelayWire::Header& header, unsigned char* packet, std::size_t length,
    std::size_t& plaintextLength)
{
    plaintextLength = 0;
    const std::lock_guard guard(m_lock);
    if (!m_hasSession || header.sessionId != m_sessionId)
        return Accepted::WrongSession;
    // Only a look: the window moves after the tag verifies, otherwise a packet with a bad tag and
    // a high sequence could shut out genuine ones.
    if (!m_window.check(header.sequence))
        return Accepted::Repeat;
    RelayWire::Header opened;
    if (!m_sealer.open(packet, length, opened, packet + RelayWire::HeaderSize, plaintextLength))
        return Accepted::BadTag;
    m_window.update(header.sequence);
    return Accepted::Yes;
}

void RelayPath::acknowledge()
{
    const std::lock_guard guard(m_lock);
    m_acknowledged = true;
    m_helloPendingSince.reset();
    m_firstRefusal.reset();
}

RelayPath::Refusal RelayPath::refuse(std::uint64_t nowTick)
{
    const std::lock_guard guard(m_lock);
    if (!m_firstRefusal) {
        m_firstRefusal = nowTick;
        return Refusal::HelloNow;
    }
    // With a first refusal at tick 10000, refusals up to 11500 are too soon and one at 11501 gives
    // up. The mark stays, so later refusals give up too until acknowledge() or install() clears
    // it.
    if (nowTick - *m_firstRefusal < RefusalGraceMs)
        return Refusal::TooSoon;
    // An exit path is not marked dead; the caller learns of the end from the return value alone.
    if (!m_isExit)
        m_dead = true;
    return Refusal::GiveUp;
}

RelayPath::TimerDue RelayPath::timerCheck(std::uint64_t nowTick)
{
    const std::lock_guard guard(m_lock);
    // This makes an entry path report its expiry once: it is dead from then on, while an exit path
    // reports it on every check.
    if (m_dead || !m_hasSession)
        return TimerDue::Nothing;
    if (m_expiryTick < nowTick) {
        if (!m_isExit)
            m_dead = true;
        return TimerDue::Expired;
    }
    if (m_helloPendingSince && nowTick - *m_helloPendingSince >= HelloRetryMs)
        return TimerDue::ResendHello;
    return TimerDue::Nothing;
}

bool RelayPath::isAcknowledged() const
{
    const std::lock_guard guard(m_lock);
    return m_acknowledged;
}

bool RelayPath::isDead() const
{
    const std::lock_guard guard(m_lock);
    return m_dead;
}

std::uint8_t RelayPath::extraPathAllowance() const
{
    const std::lock_guard guard(m_lock);
    return m_ticket.extraPathAllowance();
}

std::uint64_t RelayPath::nextSequence() const
{
    const std::lock_guard guard(m_lock);
    return m_nextSequence;
}

void RelayPath::closeSession()
{
    const std::lock_guard guard(m_lock);
    // m_hasSession stays set, so later sealing returns 0 because the sealer has no key.
    m_sealer.destroyKey();
    m_ticket.wipe();
}

} // namespace sluicer
