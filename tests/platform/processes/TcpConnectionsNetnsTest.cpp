#include "processes/TcpConnections.h"

#include "base/UniqueFd.h"
#include "NetworkNamespaces.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

// A reader of other hosts' connections, in a namespace of the test's own
// where 198.18.0.1 is an address of the loopback device: connections to it
// count as reaching another host, those to 127.0.0.1 do not. Root.
namespace {

using platform::UniqueFd;

constexpr const char* OtherHost = "198.18.0.1";
constexpr const char* ThisHost = "127.0.0.1";

const std::uint32_t ThisPid = static_cast<std::uint32_t>(::getpid());

sockaddr_in addressOf(const char* ip, std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &address.sin_addr);
    return address;
}

std::uint16_t localPortOf(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

UniqueFd listenerOn(const char* ip)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in at = addressOf(ip, 0);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(fd.get(), 8) != 0)
        fd.reset();
    return fd;
}

// Client and accepted end of one connection to the listener.
struct Connection {
    UniqueFd client;
    UniqueFd accepted;
};

Connection connectTo(const char* ip, const UniqueFd& listener)
{
    Connection connection;
    connection.client = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in to = addressOf(ip, localPortOf(listener.get()));
    if (::connect(connection.client.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        connection.accepted = UniqueFd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    return connection;
}

// (local port, remote port, owner) of every connection of the table.
using Row = std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>;

std::set<Row> rowsOf(platform::EstablishedTcpReader& reader)
{
    const platform::TcpConnectionTable table = reader.read({ThisPid});
    EXPECT_EQ(table.error, 0);
    std::set<Row> rows;
    for (const platform::TcpConnection& connection : table.connections)
        rows.emplace(connection.localPort, connection.remotePort, connection.owner);
    return rows;
}

// Both ends of the connection, as this process's own.
std::set<Row> ownRows(const Connection& connection)
{
    const std::uint16_t client = localPortOf(connection.client.get());
    const std::uint16_t server = localPortOf(connection.accepted.get());
    return {{client, server, ThisPid}, {server, client, ThisPid}};
}

} // namespace

TEST(EstablishedTcpReaderNetnsTest, OtherHostsReaderListsOnlyConnectionsLeavingLoopbackWithTheirOwners)
{
    NetworkNamespaces namespaces({"host"});
    ASSERT_TRUE(namespaces.isValid());
    ASSERT_TRUE(namespaces.run("host", {"addr", "add", std::string(OtherHost) + "/32", "dev", "lo"}));
    namespaces.inside("host", [] {
        const UniqueFd otherListener = listenerOn(OtherHost);
        const UniqueFd localListener = listenerOn(ThisHost);
        ASSERT_TRUE(otherListener.isValid() && localListener.isValid());
        const Connection remote = connectTo(OtherHost, otherListener);
        const Connection local = connectTo(ThisHost, localListener);
        ASSERT_TRUE(remote.accepted.isValid() && local.accepted.isValid());

        platform::EstablishedTcpReader otherHosts("/proc", platform::ConnectionPeers::OtherHosts);
        platform::EstablishedTcpReader anyHost;
        EXPECT_EQ(rowsOf(otherHosts), ownRows(remote));
        std::set<Row> both = ownRows(remote);
        both.merge(ownRows(local));
        EXPECT_EQ(rowsOf(anyHost), both);

        // Made after the first read: its owner is looked for again.
        const Connection later = connectTo(OtherHost, otherListener);
        ASSERT_TRUE(later.accepted.isValid());
        std::set<Row> expected = ownRows(remote);
        expected.merge(ownRows(later));
        EXPECT_EQ(rowsOf(otherHosts), expected);
    });
}
