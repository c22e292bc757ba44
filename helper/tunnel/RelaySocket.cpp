#include "tunnel/RelaySocket.h"

#include "capture/SocketMark.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>

namespace sluicer::RelaySocket {

platform::UniqueFd openConnected(std::uint32_t address, std::uint16_t port)
{
    platform::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.isValid())
        return {};
    // Our own traffic must never be captured; without the right to mark
    // (unprivileged tests) there are no capture rules either.
    const std::uint32_t mark = OwnTrafficMark;
    (void)::setsockopt(fd.get(), SOL_SOCKET, SO_MARK, &mark, sizeof mark);
    sockaddr_in relay{};
    relay.sin_family = AF_INET;
    relay.sin_addr.s_addr = address;
    relay.sin_port = htons(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&relay), sizeof relay) != 0)
        return {};
    return fd;
}

Marking markAsVoice(int fd)
{
    if (fd < 0)
        return Marking::None;
    // Setting the TOS byte also resets the socket priority from it, so the
    // priority comes second.
    const int tos = VoiceTos;
    const bool dscpSet = ::setsockopt(fd, IPPROTO_IP, IP_TOS, &tos, sizeof tos) == 0;
    const int priority = VoicePriority;
    if (::setsockopt(fd, SOL_SOCKET, SO_PRIORITY, &priority, sizeof priority) != 0)
        return Marking::None;
    return dscpSet ? Marking::Dscp : Marking::Priority;
}

} // namespace sluicer::RelaySocket
