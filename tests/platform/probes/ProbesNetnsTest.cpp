// The echo and the connect against hosts that answer, ignore, refuse and
// report errors, in network namespaces of the test's own (root).
#include "probes/IcmpEcho.h"
#include "probes/Ipv4Lookup.h"
#include "probes/TcpConnect.h"
#include "probes/UdpEcho.h"

#include "ProbeNetwork.h"

#include <gtest/gtest.h>

#include <array>

using namespace std::chrono_literals;
using platform::EchoStatus;

namespace {

// Short enough to keep the unanswered cases quick; loopback-like links answer
// far sooner.
constexpr std::chrono::milliseconds Wait = 400ms;
constexpr std::array<std::uint8_t, 32> Payload{};

struct EchoCase {
    const char* name;
    // The namespace the echo is sent from, as ProbeNetwork::from knows it.
    const char* from;
    const char* to;
    // Whether the handle opens at all there, which is checked apart from the outcome of the echo.
    bool opens;
    EchoStatus status;
};

struct ConnectCase {
    const char* name;
    const char* to;
    int port;
    bool connects;
};

// The tests share one network, built before the first and removed after the last, so none of them
// may leave it changed for the next.
class ProbesNetnsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_network = new ProbeNetwork; }
    static void TearDownTestSuite()
    {
        delete s_network;
        // Cleared so that no stale pointer remains if the suite is set up again, as it is with
        // repeated runs.
        s_network = nullptr;
    }
    // A failed assertion here skips the test body, so a network that could not be built is
    // reported instead of being used.
    void SetUp() override { ASSERT_TRUE(s_network->isValid()); }

    static ProbeNetwork* s_network;
};

ProbeNetwork* ProbesNetnsTest::s_network = nullptr;

} // namespace

TEST_F(ProbesNetnsTest, EchoesAreAnsweredIgnoredOrFailedAsTheHostDoes)
{
    const EchoCase cases[] = {
        {"answered", "player", ProbeNetwork::Relay, true, EchoStatus::Replied},
        {"ignored", "player", ProbeNetwork::Mute, true, EchoStatus::TimedOut},
        {"unanswered", "player", ProbeNetwork::Nobody, true, EchoStatus::TimedOut},
        // The router's "host unreachable" ends the wait at once as a failure.
        {"icmp error", "player", ProbeNetwork::Unreachable, true, EchoStatus::Failed},
        {"refused by the range", "fresh", ProbeNetwork::RelayFromFresh, false, EchoStatus::Failed},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool opened = false;
        platform::EchoReply reply;
        // The handle is made inside the callback because a socket stays in the network namespace
        // it was created in. The results come out through the captured references.
        s_network->from(c.from, [&] {
            platform::IcmpEcho echo;
            opened = echo.isOpen();
            // Sent even when the handle did not open: the row for that case expects Failed from a
            // closed handle. The lookup is not checked, so each address in the table has to give
            // an IPv4 address.
            reply = echo.send(*platform::firstIpv4Address(c.to), Payload, Wait);
        });
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(reply.status, c.status);
    }
}

// One handle measures again and again, each reply matched to its own request.
TEST_F(ProbesNetnsTest, OneHandleEchoesRepeatedly)
{
    std::array<EchoStatus, 3> statuses{};
    s_network->from("player", [&] {
        platform::IcmpEcho echo;
        const std::uint32_t relay = *platform::firstIpv4Address(ProbeNetwork::Relay);
        const std::uint32_t mute = *platform::firstIpv4Address(ProbeNetwork::Mute);
        // A braced list is evaluated from left to right, so the echoes go out in this order. The
        // last one follows a timeout, which shows that an unanswered request does not spoil the
        // handle for the next.
        statuses = {echo.send(relay, Payload, Wait).status, echo.send(mute, Payload, Wait).status,
            echo.send(relay, Payload, Wait).status};
    });
    EXPECT_EQ(statuses, (std::array{EchoStatus::Replied, EchoStatus::TimedOut, EchoStatus::Replied}));
}

TEST_F(ProbesNetnsTest, ConnectsOnlyWhereAPortListens)
{
    // The Mute row connects although that host ignores echoes, so the connect cannot depend on an
    // echo first. A refusal, an ICMP error and silence all end in the same empty result.
    const ConnectCase cases[] = {
        {"listening", ProbeNetwork::Relay, ProbeNetwork::ListeningPort, true},
        {"listening, echoes ignored", ProbeNetwork::Mute, ProbeNetwork::ListeningPort, true},
        {"refused", ProbeNetwork::Relay, ProbeNetwork::ClosedPort, false},
        {"port 0", ProbeNetwork::Relay, 0, false},
        {"silent", ProbeNetwork::Nobody, ProbeNetwork::ListeningPort, false},
        {"icmp error", ProbeNetwork::Unreachable, ProbeNetwork::ListeningPort, false},
    };
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so a time from one row cannot pass for the result of the next.
        std::optional<std::chrono::milliseconds> time;
        s_network->from("player", [&] { time = platform::timeTcpConnect(c.to, c.port, Wait); });
        EXPECT_EQ(time.has_value(), c.connects);
    }
}

// An address where nothing answers: the handshake and the echo both wait out
// their limit and give nothing.
TEST_F(ProbesNetnsTest, ASilentAddressGivesNothingAfterTheLimit)
{
    const std::uint32_t nobody = *platform::firstIpv4Address(ProbeNetwork::Nobody);
    // Both start with a value, so they end up empty only if the calls ran and returned nothing.
    std::optional<std::chrono::milliseconds> handshake = 0ms;
    std::optional<std::chrono::milliseconds> echo = 0ms;
    std::chrono::steady_clock::duration waited{};
    s_network->from("player", [&] {
        const auto began = std::chrono::steady_clock::now();
        handshake = platform::timeTcpHandshake(nobody, ProbeNetwork::ListeningPort, Wait);
        echo = platform::udpEchoRoundTrip(nobody, 5000, Wait);
        waited = std::chrono::steady_clock::now() - began;
    });
    EXPECT_FALSE(handshake.has_value());
    EXPECT_FALSE(echo.has_value());
    // The two calls run one after the other, 400 ms each, so at least 800 ms must pass. If either
    // gave up at once, the sum would fall short.
    EXPECT_GE(waited, 2 * Wait);
}
