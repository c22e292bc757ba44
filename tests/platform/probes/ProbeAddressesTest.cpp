#include "probes/Ipv4Lookup.h"
#include "probes/TcpConnect.h"

#include "base/UniqueFd.h"
#include "UdpTestSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace std::chrono_literals;
using platform::UniqueFd;

namespace {

std::uint32_t dotted(const char* address)
{
    return udptest::endpoint(address, 0).sin_addr.s_addr;
}

std::uint16_t portOf(const UniqueFd& fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A TCP socket on a free loopback port, listening or only holding the port
// (so that a connect there is refused and no other test can take it).
UniqueFd loopbackSocket(bool listening)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in at = udptest::endpoint("127.0.0.1", 0);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0
        || (listening && ::listen(fd.get(), 16) != 0))
        return {};
    return fd;
}

struct LookupCase {
    const char* name;
    const char* host;
    std::optional<std::uint32_t> address;
};

class Ipv4LookupTest : public ::testing::TestWithParam<LookupCase> {};

} // namespace

TEST_P(Ipv4LookupTest, GivesTheFirstIpv4AddressOrNothing)
{
    EXPECT_EQ(platform::firstIpv4Address(GetParam().host), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(Hosts, Ipv4LookupTest,
    ::testing::Values(LookupCase{"Dotted", "127.0.0.1", dotted("127.0.0.1")},
        LookupCase{"Name", "localhost", dotted("127.0.0.1")},
        LookupCase{"Ipv6Literal", "::1", std::nullopt},
        LookupCase{"Unresolvable", "no-such-host.invalid", std::nullopt},
        LookupCase{"Empty", "", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TcpConnectTest, ConnectsToAListeningPortByAddressAndByName)
{
    const UniqueFd listener = loopbackSocket(true);
    ASSERT_TRUE(listener.isValid());
    // "localhost" may name ::1 first, where nothing listens: the next address counts.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const auto time = platform::timeTcpConnect(host, portOf(listener), 2000ms);
        ASSERT_TRUE(time.has_value()) << host;
        EXPECT_GE(time->count(), 0) << host;
    }
}

TEST(TcpConnectTest, ARefusedPortGivesNothing)
{
    const UniqueFd holder = loopbackSocket(false);
    ASSERT_TRUE(holder.isValid());
    EXPECT_FALSE(platform::timeTcpConnect("127.0.0.1", portOf(holder), 2000ms).has_value());
}

// Ports outside 1..65535 are refused before anything else, even where a
// listener would accept the port's low 16 bits.
TEST(TcpConnectTest, PortsOutsideTheRangeAndNamesWithoutAddressesGiveNothing)
{
    const UniqueFd listener = loopbackSocket(true);
    ASSERT_TRUE(listener.isValid());
    const int port = portOf(listener);
    for (const int outside : {0, -1, 65536, 65536 + port, 70000})
        EXPECT_FALSE(platform::timeTcpConnect("127.0.0.1", outside, 2000ms).has_value()) << outside;
    for (const char* host : {"", "no-such-host.invalid"})
        EXPECT_FALSE(platform::timeTcpConnect(host, port, 2000ms).has_value()) << host;
}

// The handshake to an address: a listening port connects, a refused one
// (which also turns the socket writable) and port 0 give nothing.
TEST(TcpConnectTest, HandshakeCountsOnlyAnAcceptedConnection)
{
    const UniqueFd listener = loopbackSocket(true);
    const UniqueFd holder = loopbackSocket(false);
    ASSERT_TRUE(listener.isValid());
    ASSERT_TRUE(holder.isValid());
    const std::uint32_t loopback = dotted("127.0.0.1");
    const auto accepted = platform::timeTcpHandshake(loopback, portOf(listener), 2000ms);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_GE(accepted->count(), 0);
    EXPECT_FALSE(platform::timeTcpHandshake(loopback, portOf(holder), 2000ms).has_value());
    EXPECT_FALSE(platform::timeTcpHandshake(loopback, 0, 2000ms).has_value());
}
