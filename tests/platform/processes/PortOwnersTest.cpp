/*
 * Checks that a port is credited to the process using it now, even while the kernel still lists an
 * earlier connection on the same port. The helpers make real loopback sockets, and connection()
 * can reuse a chosen local port. The order of closing matters: the client must close first, so
 * that its port is the one left in TIME_WAIT.
 */
#include "base/UniqueFd.h"
#include "processes/PortOwners.h"
#include "UdpTestSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::UniqueFd;

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    return udptest::endpoint("127.0.0.1", port);
}

std::uint16_t portOf(const UniqueFd& fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Port 0 leaves the choice to the kernel, and portOf() tells which it took. An invalid descriptor
// reports failure.
UniqueFd listener()
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in at = loopback(0);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(fd.get(), 4) != 0)
        return {};
    return fd;
}

// A client from `localPort` (0: any) to the listener, with its accepted end.
std::pair<UniqueFd, UniqueFd> connection(const UniqueFd& to, std::uint16_t localPort = 0)
{
    UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Without this option, binding to a port that still has a TIME_WAIT entry would fail.
    const int on = 1;
    ::setsockopt(client.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in from = loopback(localPort);
    const sockaddr_in server = loopback(portOf(to));
    if (::bind(client.get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0
        || ::connect(client.get(), reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
        return {};
    // The kernel completes the handshake through the listen queue, so one thread can connect first
    // and accept afterwards.
    return {std::move(client), UniqueFd(::accept4(to.get(), nullptr, nullptr, SOCK_CLOEXEC))};
}

} // namespace

// A port's old connection lingers in TIME_WAIT, held by no process, while a
// new connection of ours already uses the port: the port is ours.
TEST(PortOwnersTest, APortWhoseOldConnectionLingersBelongsToItsNewOwner)
{
    // Two listeners are needed because the old connection still occupies its pair of addresses and
    // ports. Towards another destination port, the same local port makes a new pair.
    const UniqueFd first = listener();
    const UniqueFd second = listener();
    ASSERT_TRUE(first.isValid() && second.isValid());
    std::uint16_t port = 0;
    {
        auto [client, server] = connection(first);
        ASSERT_TRUE(client.isValid() && server.isValid());
        port = portOf(client);
        client.reset(); // the side that closes first keeps TIME_WAIT
        char byte = 0;
        // Zero means the client's close has arrived, so the server's end, closed when this block
        // ends, is surely the second to close.
        ASSERT_EQ(::recv(server.get(), &byte, 1, 0), 0);
    }
    const auto [again, accepted] = connection(second, port);
    ASSERT_TRUE(again.isValid()) << "the port is free for another destination";

    const std::uint32_t self = static_cast<std::uint32_t>(::getpid());
    // By now the table holds two entries with this local port, and only the new connection has a
    // descriptor in this process.
    const std::optional<platform::PortOwnerMap> owners = platform::loadPortOwners(platform::PortProtocol::Tcp, {self});
    ASSERT_TRUE(owners);
    ASSERT_TRUE(owners->contains(port));
    EXPECT_EQ(owners->at(port).pid, self);
    EXPECT_EQ(owners->at(port).uid, ::geteuid());
    EXPECT_FALSE(owners->at(port).sharedByAccounts);
    EXPECT_EQ(owners->at(portOf(first)).pid, self) << "a listener is listed too";
}
