/*
 * Sends ICMP echoes over a ping socket and sorts whatever comes back into a reply, a time-out or a
 * failure. Opening the socket also turns on error reporting, and send refuses to run without a
 * valid socket. Each send takes a new sequence number, then alternates between polling and
 * emptying the receive queue until its own reply, an error or the deadline ends it. Failures after
 * the request is built drain the error queue where errors may be waiting, since the socket is
 * reused by the next send.
 */
#include "probes/IcmpEcho.h"

#include "probes/PollDeadline_linux.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform {

namespace {

using probes::Clock;
using probes::pollMillisecondsUntil;

// The echo header is type, code, checksum, identifier and sequence. With 8 bytes here, 1472 of
// payload and a 20-byte IP header, the packet is exactly 1500 bytes.
constexpr std::size_t HeaderBytes = 8;
// An echo that fits one Ethernet frame without fragments.
constexpr std::size_t MaxPayloadBytes = 1472;
constexpr std::size_t SequenceOffset = 6;

int openPingSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    if (fd < 0)
        return -1;
    const int on = 1;
    // A socket that cannot report ICMP errors is given up, so the caller gets either a fully set
    // up descriptor or -1.
    if (::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Queued errors keep raising POLLERR, so one left behind would fail the next echo. The contents
// are discarded, and the count of 16 bounds the loop if errors keep arriving.
void drainErrors(int fd)
{
    std::array<std::uint8_t, 576> data{};
    std::array<char, 512> control{};
    for (int i = 0; i < 16; ++i) {
        iovec part{data.data(), data.size()};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        if (::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return;
    }
}

enum class Received { Ours, NotOurs, Nothing, Error };

// Nothing means the queue is empty or the call was interrupted, and sends the caller back to poll.
// NotOurs means a datagram was consumed and another may be behind it.
Received receiveOne(int fd, std::uint32_t address, std::uint16_t sequence)
{
    std::array<std::uint8_t, HeaderBytes + MaxPayloadBytes> reply{};
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t length = ::recvfrom(fd, reply.data(), reply.size(), MSG_DONTWAIT,
        reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 0)
        return errno == EAGAIN || errno == EINTR ? Received::Nothing : Received::Error;
    if (static_cast<std::size_t>(length) < HeaderBytes || reply[0] != ICMP_ECHOREPLY
        || from.sin_addr.s_addr != address)
        return Received::NotOurs;
    // The sequence is big-endian on the wire: bytes 01 02 read as 258.
    const std::uint16_t got = static_cast<std::uint16_t>((reply[SequenceOffset] << 8) | reply[SequenceOffset + 1]);
    return got == sequence ? Received::Ours : Received::NotOurs;
}

} // namespace

IcmpEcho::IcmpEcho()
    : m_socket(openPingSocket())
{
}

EchoReply IcmpEcho::send(std::uint32_t address, std::span<const std::uint8_t> payload, std::chrono::milliseconds wait)
{
    if (!isOpen() || payload.size() > MaxPayloadBytes)
        return {EchoStatus::Failed};
    // A new number per send keeps a late reply to an earlier, timed-out echo from matching this
    // one. The first is 1, and 65535 is followed by 0.
    const std::uint16_t sequence = ++m_sequence;
    std::array<std::uint8_t, HeaderBytes + MaxPayloadBytes> request{};
    // Type 8 (echo), code 0; the kernel fills in the identifier and the checksum.
    request[0] = ICMP_ECHO;
    request[SequenceOffset] = static_cast<std::uint8_t>(sequence >> 8);
    request[SequenceOffset + 1] = static_cast<std::uint8_t>(sequence & 0xff);
    std::memcpy(request.data() + HeaderBytes, payload.data(), payload.size());

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    const auto sent = Clock::now();
    const auto deadline = sent + wait;
    if (::sendto(m_socket.get(), request.data(), HeaderBytes + payload.size(), 0,
            reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        // The send may also be reporting an error queued by an earlier echo; emptying the queue
        // lets the next attempt start afresh.
        drainErrors(m_socket.get());
        return {EchoStatus::Failed};
    }
    for (;;) {
        pollfd watch{m_socket.get(), POLLIN, 0};
        const int ready = ::poll(&watch, 1, pollMillisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR)
            return {EchoStatus::Failed};
        // A wake-up with nothing ready before the deadline, like an interrupted poll, falls
        // through to another round with the time that remains.
        if (ready == 0 && Clock::now() >= deadline)
            return {EchoStatus::TimedOut};
        // Tested before POLLIN, so a pending error ends the attempt even if a datagram is waiting
        // too.
        if (watch.revents & POLLERR) {
            drainErrors(m_socket.get());
            return {EchoStatus::Failed};
        }
        if (!(watch.revents & POLLIN))
            continue;
        // Takes everything already queued before polling again, so stale replies are passed over
        // in one go.
        for (Received got; (got = receiveOne(m_socket.get(), address, sequence)) != Received::Nothing;) {
            if (got == Received::Ours)
                return {EchoStatus::Replied, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent)};
            if (got == Received::Error) {
                drainErrors(m_socket.get());
                return {EchoStatus::Failed};
            }
        }
    }
}

} // namespace platform
