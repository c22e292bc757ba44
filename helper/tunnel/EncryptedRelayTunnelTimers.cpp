// The tunnel's timing rules, in one place: what the relay timer does every
// 200 ms, and how a refusal counts. The packet path only reports events.
#include "tunnel/EncryptedRelayTunnel.h"

#include "base/CrashDumpWriter.h"
#include "packet/ByteOrder.h"
#include "report/StatusWord.h"

#include <array>

namespace sluicer {

void EncryptedRelayTunnel::timerLoop()
{
    platform::CrashDumpWriter::prepareThread();
    while (m_runFlag.isRunning()) {
        timerPass();
        if (m_runFlag.isFatal() || waitForStop(m_options.timerInterval))
            break;
    }
}

// Expiry first: an expired exit session ends the run; an expired entry path
// is given up. Then any hello unanswered for a second goes again, and every
// two seconds each path gets a keepalive and the exit relay a time ping.
void EncryptedRelayTunnel::timerPass()
{
    if (m_paths.empty())
        return;
    const std::uint64_t now = m_clock.tickMillis();
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        switch (m_paths[i]->timerCheck(now)) {
        case RelayPath::TimerDue::Expired:
            if (m_paths[i]->isExit()) {
                fatalStop(StatusWord::TicketExpired);
                return;
            }
            break;
        case RelayPath::TimerDue::ResendHello:
            sendHello(i);
            break;
        case RelayPath::TimerDue::Nothing:
            break;
        }
    }
    if (m_lastKeepaliveTick && now - *m_lastKeepaliveTick < KeepaliveIntervalMs)
        return;
    m_lastKeepaliveTick = now;
    keepalivePass();
}

void EncryptedRelayTunnel::keepalivePass()
{
    for (std::size_t k = 0; k < m_paths.size(); ++k)
        tunnelSend(0, 0, nullptr, 0, static_cast<int>(k));
    std::array<unsigned char, RelayWire::TimePingSize> stamp{};
    ByteOrder::store64(stamp.data(), m_clock.unixMicros());
    std::array<unsigned char, RelayWire::Overhead + RelayWire::TimePingSize> ping{};
    RelayPath& exitPath = *m_paths.front();
    sendPacket(exitPath, ping.data(), exitPath.seal(RelayWire::KindTimePing, stamp.data(), stamp.size(), ping.data()));
}

// A first refusal may be a relay that has not seen the renewed ticket yet:
// greet again at once. Only a refusal that persists past the grace ends the
// exit session (and the run) or gives up an entry path.
void EncryptedRelayTunnel::onRefusal(std::size_t index)
{
    switch (m_paths[index]->refuse(m_clock.tickMillis())) {
    case RelayPath::Refusal::HelloNow:
        sendHello(index);
        break;
    case RelayPath::Refusal::TooSoon:
        break;
    case RelayPath::Refusal::GiveUp:
        if (m_paths[index]->isExit())
            fatalStop(StatusWord::TicketExpired);
        break;
    }
}

} // namespace sluicer
