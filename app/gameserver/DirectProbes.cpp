/*
 * Times a host's answer outside the route by trying one blocking probe after another until a
 * result of 0 or more comes back. measureDirect picks the order from the job's voice and tcp flags
 * and calls the functions it is given. By default two of these are udpEchoProbe and
 * tcpConnectProbe, which turn the text address into a Target before they open a socket. Nothing is
 * kept between calls.
 */
#include "gameserver/DirectProbes.h"

#include "common/Ipv4Text.h"
#include "games/GameProfiles.h"

#include "probes/TcpConnect.h"
#include "probes/UdpEcho.h"

#include <QStringList>

#include <arpa/inet.h>
#include <optional>

namespace {

using std::chrono::milliseconds;

// The limits add up, as the probes run in turn: a TCP job on port 5000 that gets no answer can
// block its thread for about 4 s, with ICMP and three connects at 1000 ms each.
constexpr int VoiceEchoLimitMs = 900;
constexpr int ProbeLimitMs = 1000;
constexpr int HttpsPort = 443;
constexpr int HttpPort = 80;

struct Target {
    std::uint32_t address = 0; // network order
    std::uint16_t port = 0;
};

// Only a plain dotted literal: a name would need a lookup, which is not part
// of what is measured and may not even be this endpoint's host.
std::optional<Target> targetOf(const QString& ip, int port)
{
    if (port < 1 || port > 65535)
        return std::nullopt;
    const QString canonical = canonicalIPv4(ip);
    if (canonical.isEmpty())
        return std::nullopt;
    std::uint32_t hostOrder = 0;
    for (const QString& part : canonical.split(QLatin1Char('.')))
        hostOrder = (hostOrder << 8) | part.toUInt();
    return Target{htonl(hostOrder), static_cast<std::uint16_t>(port)};
}

int wholeMilliseconds(const std::optional<milliseconds>& time)
{
    return time ? static_cast<int>(time->count()) : -1;
}

} // namespace

int udpEchoProbe(const QString& ip, int port, int timeoutMs)
{
    const auto target = targetOf(ip, port);
    return target ? wholeMilliseconds(platform::udpEchoRoundTrip(target->address, target->port,
                                                                 milliseconds(qMax(timeoutMs, 0))))
                  : -1;
}

int tcpConnectProbe(const QString& ip, int port, int timeoutMs)
{
    const auto target = targetOf(ip, port);
    return target ? wholeMilliseconds(platform::timeTcpHandshake(target->address, target->port,
                                                                 milliseconds(qMax(timeoutMs, 0))))
                  : -1;
}

int measureDirect(const DirectProbeJob& job, const DirectProbeFunctions& probes)
{
    if (job.voice && !job.tcp) {
        const int echo = probes.udpEcho(job.ip, job.port, VoiceEchoLimitMs);
        if (echo >= 0)
            return echo;
        // A voice server answers nothing but its echo on its own ports.
        if (isDiscordVoicePort(job.port))
            return -1;
    }
    const int icmp = probes.icmp(job.ip, ProbeLimitMs);
    if (icmp >= 0)
        return icmp;
    if (job.tcp && job.port > 0) {
        const int own = probes.tcpConnect(job.ip, job.port, ProbeLimitMs);
        if (own >= 0)
            return own;
    }
    for (const int port : {HttpsPort, HttpPort}) {
        if (job.port == port)
            continue;
        const int web = probes.tcpConnect(job.ip, port, ProbeLimitMs);
        if (web >= 0)
            return web;
    }
    return -1;
}
