/*
 * Calls on the tunnel end up in the caller's Record, which outlives it, while the Script decides
 * their outcome.
 */
#include "StandInTunnel.h"

#include "GameDatagrams.h"

std::vector<StandInTunnel::Datagram> StandInTunnel::Record::sent() const
{
    // The copy is made under the lock, so a test can walk it while datagrams still arrive.
    const std::lock_guard guard(m_lock);
    return m_sent;
}

void StandInTunnel::Record::noteSent(Datagram datagram)
{
    const std::lock_guard guard(m_lock);
    m_sent.push_back(std::move(datagram));
}

StandInTunnel::StandInTunnel(Script script, Record& record)
    : m_script(std::move(script))
    , m_record(record)
{
}

void StandInTunnel::sendGameDatagram(std::uint32_t address, std::uint16_t port, const unsigned char* payload,
    std::size_t length)
{
    m_record.noteSent({address, port, Bytes(payload, payload + length)});
}

bool StandInTunnel::openPaths(sluicer::RelayPlan plan)
{
    // Counted even when the script then refuses the sockets.
    m_record.pathCount = static_cast<int>(plan.paths.size());
    return m_script.socketsOpen;
}

void StandInTunnel::greetAll()
{
    if (m_script.onGreeting)
        m_script.onGreeting();
}

void StandInTunnel::renew(const sluicer::SessionRenewal& renewal)
{
    // Stored before the count rises, so whoever sees the new count finds this server or a later
    // one.
    m_record.lastRenewedServer = renewal.serverId;
    ++m_record.renewals;
}

void StandInTunnel::answer(const char* server, std::uint16_t port, const Bytes& payload)
{
    // Needs setDataSink() first; the sink is called on the test's own thread.
    m_sink(GameDatagrams::ip(server), port, payload.data(), payload.size(), 0);
}
