/*
 * Measures a UDP round trip by sending numbered 8-byte requests and waiting for the datagram that
 * mirrors the number behind the reply marker. Request and reply are built by the same function,
 * and a reply is checked by building the expected one and comparing. udpEchoRoundTrip runs the
 * exchanges one after another on a single connected socket and keeps the fastest, stopping at the
 * first that fails.
 */
#include "probes/UdpEcho.h"

#include "probes/PollDeadline_linux.h"

#include "base/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform {

namespace {

using probes::Clock;
using probes::pollMillisecondsUntil;
using std::chrono::milliseconds;

constexpr std::array<std::uint8_t, 4> RequestMarker{0x13, 0x37, 0xCA, 0xFE};
constexpr std::array<std::uint8_t, 4> ReplyMarker{0x13, 0x37, 0xF0, 0x0D};
// Larger than any echo, so that a longer datagram shows as longer rather
// than being cut to a matching size.
constexpr std::size_t ReceiveLimit = 64;
constexpr std::uint32_t Exchanges = 2;

UdpEchoDatagram datagramOf(const std::array<std::uint8_t, 4>& marker, std::uint32_t sequence)
{
    UdpEchoDatagram datagram{};
    std::copy(marker.begin(), marker.end(), datagram.begin());
    // Writes the highest byte first: i = 0 shifts by 24 and i = 3 by 0, so sequence 258 ends the
    // datagram with 00 00 01 02.
    for (std::size_t i = 0; i < 4; ++i)
        datagram[4 + i] = static_cast<std::uint8_t>(sequence >> (8 * (3 - i)));
    return datagram;
}

// Connecting sends nothing, but makes the kernel pass on only datagrams from this peer and report
// ICMP errors, such as an unreachable port, on the socket. An invalid descriptor tells the caller
// that either step failed.
UniqueFd connectedSocket(std::uint32_t address, std::uint16_t port)
{
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address;
    if (socket.isValid() && ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0)
        socket.reset();
    return socket;
}

// One request and the wait for its reply; nothing when the send, the wait or
// the receive fails or the deadline passes first.
std::optional<milliseconds> exchange(const UniqueFd& socket, std::uint32_t sequence, milliseconds limit)
{
    const UdpEchoDatagram request = udpEchoRequest(sequence);
    // Read before the send, so the send counts towards the round trip and the deadline runs from
    // the same moment.
    const auto sent = Clock::now();
    if (::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return std::nullopt;
    const auto deadline = sent + limit;
    std::array<std::uint8_t, ReceiveLimit> datagram{};
    for (;;) {
        // Stray datagrams can keep poll returning at once, so without this check a steady stream
        // of them could stretch the wait past the limit.
        if (Clock::now() >= deadline)
            return std::nullopt;
        pollfd watch{socket.get(), POLLIN, 0};
        const int ready = ::poll(&watch, 1, pollMillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        // Ends the exchange on a time-out, a failed poll, or an event that brings no data, such as
        // an error alone.
        if (ready <= 0 || (watch.revents & POLLIN) == 0)
            return std::nullopt;
        const ssize_t got = ::recv(socket.get(), datagram.data(), datagram.size(), 0);
        // Taken before the datagram is examined, so the comparison does not add to the result.
        const auto received = Clock::now();
        if (got <= 0)
            return std::nullopt;
        if (isUdpEchoReplyTo(std::span(datagram.data(), static_cast<std::size_t>(got)), sequence))
            return std::chrono::duration_cast<milliseconds>(received - sent);
    }
}

} // namespace

UdpEchoDatagram udpEchoRequest(std::uint32_t sequence)
{
    return datagramOf(RequestMarker, sequence);
}

UdpEchoDatagram udpEchoReply(std::uint32_t sequence)
{
    return datagramOf(ReplyMarker, sequence);
}

bool isUdpEchoReplyTo(std::span<const std::uint8_t> datagram, std::uint32_t sequence)
{
    const UdpEchoDatagram expected = udpEchoReply(sequence);
    // The size is compared first, which keeps std::equal within the datagram and rejects a longer
    // one that merely starts with the right 8 bytes.
    return datagram.size() == expected.size() && std::equal(expected.begin(), expected.end(), datagram.begin());
}

std::optional<milliseconds> udpEchoRoundTrip(std::uint32_t address, std::uint16_t port, milliseconds limit)
{
    if (port == 0)
        return std::nullopt;
    const UniqueFd socket = connectedSocket(address, port);
    if (!socket.isValid())
        return std::nullopt;
    // Stays empty until an exchange succeeds, so a failure of the first returns nothing and a
    // later failure returns the time already held.
    std::optional<milliseconds> best;
    for (std::uint32_t sequence = 1; sequence <= Exchanges; ++sequence) {
        const auto roundTrip = exchange(socket, sequence, limit);
        if (!roundTrip)
            break;
        // Round trips of 30 ms and then 12 ms give 12.
        best = best ? std::min(*best, *roundTrip) : *roundTrip;
    }
    return best;
}

} // namespace platform
