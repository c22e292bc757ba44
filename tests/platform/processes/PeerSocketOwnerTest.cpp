#include "processes/LoopbackPeer.h"

#include "base/UniqueFd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

// Who made the socket at the far end of a loopback connection of ours. The
// listeners are made under another file-system uid, which the kernel stamps on
// a new socket: root is needed to take one.
namespace {

using platform::PeerSocket;
using platform::peerSocketOf;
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

// A connection to the listener from a socket made under `uid`.
UniqueFd connectTo(const UniqueFd& listener, std::uint32_t uid = ::getuid())
{
    const auto previous = static_cast<uid_t>(::setfsuid(uid));
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ::setfsuid(previous);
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

// Whether the socket table lists the local port's socket as a time-wait
// entry (its timer, the fifth field of /proc/net/tcp, "03"), within 5 s.
bool awaitTimeWaitEntry(std::uint16_t localPort)
{
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, ":%04X", localPort);
    for (int look = 0; look < 500; ++look) {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer;
            fields >> slot >> local >> remote >> state >> queues >> timer;
            if (local.ends_with(portHex) && timer.starts_with("03:"))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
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

// Another account connects to us and closes at once: its socket lives on
// without its owner, and once our kernel acknowledged its close the table
// lists what is left of it under uid 0, in a closing state. That is nobody's,
// least of all root's.
TEST(PeerSocketOwner, AFarEndItsOwnerClosedTellsNothing)
{
    const UniqueFd listener = listenerOf(0);
    ASSERT_TRUE(listener.isValid());
    UniqueFd client = connectTo(listener, Nobody);
    ASSERT_TRUE(client.isValid());
    const UniqueFd accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_TRUE(accepted.isValid());
    const TcpConnectionEnds ends = endsOf(accepted);
    EXPECT_EQ(peerSocketOwner(ends), Nobody) << "open";

    ASSERT_EQ(::send(client.get(), "x", 1, 0), 1);
    client.reset();
    char bytes[2];
    EXPECT_EQ(::recv(accepted.get(), bytes, sizeof bytes, MSG_WAITALL), 1) << "then the end of the stream";
    EXPECT_EQ(peerSocketOwner(ends), std::nullopt) << "closing, its owner gone";
    EXPECT_EQ(peerSocketOf(ends).kind, PeerSocket::Kind::Unknown);
    // Once our acknowledgement of its close arrived, it is a time-wait entry.
    ASSERT_TRUE(awaitTimeWaitEntry(ends.peerPort));
    EXPECT_EQ(peerSocketOwner(ends), std::nullopt) << "a time-wait entry, listed as uid 0";
    EXPECT_EQ(peerSocketOf(ends).kind, PeerSocket::Kind::Unknown);
}

// Where no connection has the far end's addresses the kernel answers with a
// listener of that port, if any: either way no socket is there.
TEST(PeerSocketOwner, UnknownConnectionTellsNothing)
{
    const UniqueFd listener = listenerOf(0);
    ASSERT_TRUE(listener.isValid());
    for (const std::uint16_t port : {std::uint16_t{1}, portOf(listener.get(), false)}) {
        const TcpConnectionEnds ends{Loopback, 1, Loopback, port};
        EXPECT_EQ(peerSocketOwner(ends), std::nullopt) << port;
        EXPECT_EQ(peerSocketOf(ends).kind, PeerSocket::Kind::Absent) << port;
    }
}

} // namespace
