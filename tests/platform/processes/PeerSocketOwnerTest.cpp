#include "processes/LoopbackPeer.h"

#include "base/UniqueFd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

// Who made the socket at the far end of a loopback connection of ours. The
// listeners are made under another file-system uid, which the kernel stamps on
// a new socket: root is needed to take one.
namespace {

using platform::peerSocketOwner;
using platform::TcpConnectionEnds;
using platform::UniqueFd;

constexpr std::uint32_t Nobody = 65534;
const std::uint32_t Loopback = htonl(INADDR_LOOPBACK);

std::uint16_t portOf(int fd, bool peer)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (peer)
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size);
    else
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// A loopback listener whose socket is made under `uid`.
UniqueFd listenerOf(std::uint32_t uid)
{
    const auto previous = static_cast<uid_t>(::setfsuid(uid));
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ::setfsuid(previous);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = Loopback;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(fd.get(), 4) != 0)
        return UniqueFd();
    return fd;
}

UniqueFd connectTo(const UniqueFd& listener)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = Loopback;
    at.sin_port = htons(portOf(listener.get(), false));
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        return UniqueFd();
    return fd;
}

TcpConnectionEnds endsOf(const UniqueFd& client)
{
    return TcpConnectionEnds{Loopback, portOf(client.get(), false), Loopback, portOf(client.get(), true)};
}

class PeerSocketOwnerTest : public ::testing::TestWithParam<std::uint32_t> {};

// An accepted socket takes the account of the thread that accepts it.
UniqueFd acceptAs(const UniqueFd& listener, std::uint32_t uid)
{
    const auto previous = static_cast<uid_t>(::setfsuid(uid));
    UniqueFd fd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ::setfsuid(previous);
    return fd;
}

// Waiting to be accepted, accepted, and half closed by the server while we
// still hold our end: the owner is the listener's maker, then the acceptor's,
// as long as the kernel has the whole socket.
TEST_P(PeerSocketOwnerTest, IsTheMakerThenTheAcceptor)
{
    const UniqueFd listener = listenerOf(GetParam());
    ASSERT_TRUE(listener.isValid());
    const UniqueFd client = connectTo(listener);
    ASSERT_TRUE(client.isValid());
    const TcpConnectionEnds ends = endsOf(client);

    EXPECT_EQ(peerSocketOwner(ends), GetParam()) << "waiting in the accept queue";
    const std::uint32_t acceptor = GetParam() == 0 ? Nobody : 0;
    UniqueFd accepted = acceptAs(listener, acceptor);
    ASSERT_TRUE(accepted.isValid());
    EXPECT_EQ(peerSocketOwner(ends), acceptor) << "accepted";
    ::shutdown(accepted.get(), SHUT_WR);
    EXPECT_EQ(peerSocketOwner(ends), acceptor) << "closing";
}

INSTANTIATE_TEST_SUITE_P(Makers, PeerSocketOwnerTest, ::testing::Values(0U, Nobody));

TEST(PeerSocketOwner, TimeWaitEntryTellsNothing)
{
    const UniqueFd listener = listenerOf(Nobody);
    ASSERT_TRUE(listener.isValid());
    UniqueFd client = connectTo(listener);
    ASSERT_TRUE(client.isValid());
    const TcpConnectionEnds ends = endsOf(client);
    UniqueFd accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(accepted.isValid());

    // The server closes first, so its end waits in TIME_WAIT, listed as uid 0.
    accepted.reset();
    char byte = 0;
    EXPECT_EQ(::recv(client.get(), &byte, 1, 0), 0);
    client.reset();
    EXPECT_EQ(peerSocketOwner(ends), std::nullopt);
}

TEST(PeerSocketOwner, UnknownConnectionTellsNothing)
{
    const UniqueFd listener = listenerOf(0);
    ASSERT_TRUE(listener.isValid());
    const TcpConnectionEnds ends{Loopback, 1, Loopback, portOf(listener.get(), false)};
    EXPECT_EQ(peerSocketOwner(ends), std::nullopt);
}

} // namespace
