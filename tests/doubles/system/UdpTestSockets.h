#pragma once

// Plain UDP endpoints for tests that send and receive datagrams inside the
// network namespaces they made.

#include "base/UniqueFd.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>

namespace udptest {

inline sockaddr_in endpoint(const char* address, std::uint16_t port)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &at.sin_addr);
    return at;
}

// Bound to address:port, waiting at most a second for each datagram; empty when the bind fails.
inline platform::UniqueFd udpSocket(const char* address, std::uint16_t port)
{
    platform::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const sockaddr_in at = endpoint(address, port);
    timeval wait{1, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        return {};
    return fd;
}

inline void sendText(const platform::UniqueFd& from, const char* address, std::uint16_t port, const std::string& text)
{
    const sockaddr_in to = endpoint(address, port);
    ::sendto(from.get(), text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// The next datagram within a second, and where it came from; empty when none came.
inline std::string receiveText(const platform::UniqueFd& on, sockaddr_in* from = nullptr)
{
    std::string text(70000, '\0');
    sockaddr_in sender{};
    socklen_t size = sizeof sender;
    const ssize_t got = ::recvfrom(on.get(), text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&sender), &size);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    if (from != nullptr)
        *from = sender;
    return text;
}

} // namespace udptest
