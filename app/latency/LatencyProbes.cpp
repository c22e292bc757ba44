/*
 * Measures round trips by ICMP echo or by the time a TCP connect takes, and reduces every failure
 * to -1. The combined ping tries the echo first and connects only when that gave nothing, so its
 * two waits can add up.
 */
#include "latency/LatencyProbes.h"

#include "probes/IcmpEcho.h"
#include "probes/Ipv4Lookup.h"
#include "probes/TcpConnect.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds MinimumEchoWait{1000};
constexpr int EchoAttempts = 2;
constexpr std::array<std::uint8_t, 32> EchoPayload{};

// A time-out that came well before the wait was up says the echo never left
// (no neighbour yet, say), so one more attempt is worth its time.
bool repeatsEcho(platform::EchoStatus status, milliseconds elapsed, milliseconds wait)
{
    // With a wait of 1000 ms the limit is 750: a time-out after 300 ms is tried again, one after
    // 800 ms is final.
    return status == platform::EchoStatus::TimedOut && elapsed < wait * 3 / 4;
}

int wholeMilliseconds(milliseconds duration)
{
    // Caps the count at the largest int instead of letting the conversion wrap it into a negative,
    // which callers would read as a failure.
    return static_cast<int>(std::min<milliseconds::rep>(duration.count(), std::numeric_limits<int>::max()));
}

} // namespace

int icmpProbe(const QString& host, int timeoutMs)
{
    const auto address = platform::firstIpv4Address(host.toUtf8().toStdString());
    if (!address)
        return -1;
    platform::IcmpEcho echo;
    if (!echo.isOpen())
        return -1;
    const milliseconds wait = std::max(milliseconds(timeoutMs), MinimumEchoWait);
    // Two attempts at most, and the second only follows an early time-out, so a 1000 ms wait costs
    // about 1750 ms at worst.
    for (int attempt = 1;; ++attempt) {
        const auto began = Clock::now();
        const platform::EchoReply reply = echo.send(*address, EchoPayload, wait);
        if (reply.status == platform::EchoStatus::Replied)
            return wholeMilliseconds(reply.roundTrip);
        const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - began);
        if (attempt >= EchoAttempts || !repeatsEcho(reply.status, elapsed, wait))
            return -1;
    }
}

int tcpConnectTime(const QString& host, int port, int timeoutMs)
{
    if (port < 1 || port > 65535)
        return -1;
    // A negative limit is passed on as 0.
    const auto time = platform::timeTcpConnect(host.toUtf8().toStdString(), port, milliseconds(std::max(timeoutMs, 0)));
    return time ? wholeMilliseconds(*time) : -1;
}

int pingHost(const QString& host, int port, int timeoutMs)
{
    const int echo = icmpProbe(host, timeoutMs);
    return echo >= 0 ? echo : tcpConnectTime(host, port, timeoutMs);
}
