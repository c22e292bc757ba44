/*
 * Echoes UDP datagrams on loopback from its own thread and tallies them by payload. The
 * constructor binds the socket and reads its port before that thread starts; the destructor wakes
 * the loop through an eventfd, joins the thread and only then closes the descriptors it was using.
 * The mutex guards the tally, which the serving thread and callers of received() share.
 */
#include "GameServerStandIn.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

GameServerStandIn::GameServerStandIn()
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { serve(); });
}

GameServerStandIn::~GameServerStandIn()
{
    // An eventfd takes an eight-byte count; a nonzero one makes it readable and ends the wait in
    // serve().
    const std::uint64_t one = 1;
    (void)::write(m_wake, &one, sizeof one);
    m_thread.join();
    ::close(m_socket);
    ::close(m_wake);
}

std::map<std::string, int> GameServerStandIn::received() const
{
    const std::lock_guard guard(m_lock);
    return m_received;
}

void GameServerStandIn::serve()
{
    // Larger than the biggest UDP payload over IPv4, 65507 bytes, so no datagram is cut.
    std::vector<char> buffer(70000);
    for (;;) {
        pollfd watched[2] = {{m_wake, POLLIN, 0}, {m_socket, POLLIN, 0}};
        ::poll(watched, 2, -1);
        // Checked before the socket, so datagrams still queued at shutdown go uncounted and
        // unanswered.
        if (watched[0].revents != 0)
            return;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t received
            = ::recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (received < 0)
            continue;
        const std::string payload(buffer.data(), static_cast<std::size_t>(received));
        {
            const std::lock_guard guard(m_lock);
            ++m_received[payload];
        }
        const std::string answer = "echo:" + payload;
        ::sendto(m_socket, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from), length);
    }
}
