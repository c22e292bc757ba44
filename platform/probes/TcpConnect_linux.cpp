/*
 * Times TCP connects with non-blocking sockets and poll, against one absolute deadline. Both
 * public functions share connectStarted, which starts the connect and waits for its outcome.
 * timeTcpHandshake tries one known address and starts its clock once the socket is ready, while
 * timeTcpConnect starts before the name lookup and walks the resolved addresses until one connects
 * or time runs out.
 */
#include "probes/TcpConnect.h"

#include "probes/PollDeadline_linux.h"

#include "base/UniqueFd.h"

#include <cerrno>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform {

namespace {

using probes::Clock;
using probes::pollMillisecondsUntil;

constexpr int LowestPort = 1;
constexpr int HighestPort = 65535;

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// Returns an empty list when the host is empty or the lookup fails, so the caller's loop simply
// does not run. AI_NUMERICSERV keeps the port text from being looked up as a service name.
AddressList resolve(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // After a failed getaddrinfo the pointer is not to be relied on, so it is set to null before
    // the owner takes it.
    if (host.empty() || ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        found = nullptr;
    return AddressList(found, &::freeaddrinfo);
}

// Refused covers every failure other than running out of time, including a socket that could not
// be made; it tells the caller that another address may still be tried.
enum class Attempt { Connected, Refused, TimedOut };

// A non-blocking connect is under way on EINPROGRESS; the socket turning
// writable means connected only when SO_ERROR says 0, else it was refused or
// could not reach the host.
Attempt connectStarted(const UniqueFd& socket, const sockaddr* address, socklen_t length, Clock::time_point deadline)
{
    if (::connect(socket.get(), address, length) == 0)
        return Attempt::Connected;
    if (errno != EINPROGRESS)
        return Attempt::Refused;
    for (;;) {
        pollfd watch{socket.get(), POLLOUT, 0};
        const int ready = ::poll(&watch, 1, pollMillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Attempt::Refused;
        // Zero before the deadline is not a time-out, so it counts as a failure of this address
        // alone.
        if (ready == 0)
            return Clock::now() >= deadline ? Attempt::TimedOut : Attempt::Refused;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return Attempt::Refused;
        return Attempt::Connected;
    }
}

Attempt connectOne(const addrinfo& address, Clock::time_point deadline)
{
    // Owned by this call alone, so each address gets a fresh socket of its own family.
    const UniqueFd socket(::socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.isValid())
        return Attempt::Refused;
    return connectStarted(socket, address.ai_addr, address.ai_addrlen, deadline);
}

void lingerNot(const UniqueFd& socket)
{
    // On with a time of 0 makes close drop the connection with a reset, leaving no TIME_WAIT state
    // on this side.
    const linger off{1, 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_LINGER, &off, sizeof off);
}

} // namespace

std::optional<std::chrono::milliseconds> timeTcpHandshake(std::uint32_t address, std::uint16_t port,
    std::chrono::milliseconds limit)
{
    if (port == 0)
        return std::nullopt;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address;
    const UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.isValid())
        return std::nullopt;
    // Set before the clock starts, so neither this call nor making the socket adds to the measured
    // time.
    lingerNot(socket);
    const auto start = Clock::now();
    if (connectStarted(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer, start + limit)
        != Attempt::Connected)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

std::optional<std::chrono::milliseconds> timeTcpConnect(const std::string& host, int port,
    std::chrono::milliseconds limit)
{
    if (port < LowestPort || port > HighestPort)
        return std::nullopt;
    // Taken before the lookup, which therefore uses up part of the limit: with 1000 ms allowed and
    // 300 spent resolving, all the addresses together have 700 left.
    const auto start = Clock::now();
    const auto deadline = start + limit;
    const AddressList addresses = resolve(host, port);
    for (const addrinfo* address = addresses.get(); address; address = address->ai_next) {
        // The lookup itself is not bounded by the deadline, so the time may be gone before the
        // first connect.
        if (Clock::now() >= deadline)
            return std::nullopt;
        switch (connectOne(*address, deadline)) {
        case Attempt::Connected:
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        case Attempt::TimedOut:
            // The deadline is shared, so the remaining addresses would have no time either.
            return std::nullopt;
        case Attempt::Refused:
            break;
        }
    }
    return std::nullopt;
}

} // namespace platform
