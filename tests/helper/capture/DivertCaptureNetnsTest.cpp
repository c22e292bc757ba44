/*
 * Runs the engine with its real layer inside network namespaces, where a game host sends UDP
 * datagrams to a server. The tests follow a datagram from the game's socket through the capture
 * handle and its verdict to the receiving socket, and read the mangle table to see which chains
 * exist before and after. Closing must remove the rules, and the first open must clear chains left
 * under other owners.
 */
#include "capture/DivertCaptureEngine.h"
#include "capture/SystemDivertLayer.h"
#include "divert/DivertRules.h"
#include "GameHostNamespaces.h"
#include "processes/ExecutableName.h"
#include "UdpTestSockets.h"

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

using platform::UniqueFd;
using sluicer::CaptureEngine;
using sluicer::CaptureHandle;
using sluicer::CaptureInfo;
using sluicer::DivertCaptureEngine;

namespace {

constexpr const char* GameAddress = "198.18.0.2";
constexpr const char* ServerAddress = "198.18.0.1";
// Assigned to no interface at first; the second test adds it to the game host's loopback device.
constexpr const char* RelayAddress = "198.18.0.9";
// As the UDP filter builder writes it, with a relay that is not on this link.
constexpr const char* GameFilter
    = "outbound and udp and ip.DstAddr != 198.18.0.9 and ((udp.DstPort >= 27015 and udp.DstPort <= 27016))";

using udptest::receiveText;
using udptest::sendText;
using udptest::udpSocket;

// The game host holding the engine, and a game server; the test's main thread
// lives in the game host, where the engine's rules, queue and device are made.
class DivertCaptureNetnsTest : public GameHostNamespaces {
protected:
    DivertCaptureNetnsTest()
        : GameHostNamespaces(GameAddress, ServerAddress)
    {
    }
};

} // namespace

TEST_F(DivertCaptureNetnsTest, CapturedDatagramsReachTheConsumerAndPassedOnOnesArrive)
{
    // Rules are made in the namespace the calling thread is in, so this has to run on the main
    // thread.
    auto engine = DivertCaptureEngine::forThisProcess();
    ASSERT_EQ(engine->checkPrerequisites().status, CaptureEngine::Status::Ready);
    const CaptureEngine::Opened opened = engine->open(GameFilter);
    ASSERT_EQ(opened.outcome.status, CaptureEngine::Status::Ready)
        << opened.outcome.what << " " << std::strerror(opened.outcome.error);
    CaptureHandle& capture = *opened.handle;
    const UniqueFd server = serverSocket(27015);
    const UniqueFd game = udpSocket(GameAddress, 40000);
    ASSERT_TRUE(server.isValid() && game.isValid());

    std::vector<unsigned char> buffer(65575);
    for (const std::string text : {"pass", "consume", "after"}) {
        sendText(game, ServerAddress, 27015, text);
        std::size_t length = 0;
        CaptureInfo info;
        ASSERT_EQ(capture.receive(buffer, length, info), CaptureHandle::Received::Packet);
        // 28 is a 20-byte IPv4 header plus an 8-byte UDP header, so "pass" arrives as 32 bytes
        // with its text at offset 28.
        ASSERT_EQ(length, 28 + text.size());
        EXPECT_EQ(std::string(buffer.begin() + 28, buffer.begin() + static_cast<long>(length)), text);
        EXPECT_TRUE(info.outbound);
        EXPECT_NE(info.origin.interfaceIndex, 0U);
        // Each datagram gets its verdict before the next is sent, so the server's reading order is
        // fixed.
        EXPECT_TRUE(text == "consume" ? capture.consume(info) : capture.passOn(info));
    }
    // Had "consume" got through, it would be read second, in place of "after".
    EXPECT_EQ(receiveText(server), "pass");
    EXPECT_EQ(receiveText(server), "after") << "the consumed datagram never left";

    engine->shutdown();
    std::size_t length = 0;
    CaptureInfo info;
    EXPECT_EQ(capture.receive(buffer, length, info), CaptureHandle::Received::Closed);
    capture.close();
    // Searching for the bare prefix catches a chain of any owner or handle number.
    EXPECT_EQ(mangleTable().find("sluicer-"), std::string::npos) << "close leaves no rule";

    sendText(game, ServerAddress, 27015, "direct");
    EXPECT_EQ(receiveText(server), "direct") << "after close the game talks directly";
}

// Chains an earlier sluicer left: one of a pid that has gone, one of our own
// pid (reused), one of a live process that is not sluicer. The first open
// removes all three; the relay's own traffic is never captured.
TEST_F(DivertCaptureNetnsTest, FirstOpenSweepsLeftoverChainsAndRelayTrafficGoesDirect)
{
    const platform::DivertFilter filter = *platform::parseDivertFilter(GameFilter);
    pid_t gone = 0;
    {
        // The child exits at once and is then reaped. Without the waitpid it would remain a zombie
        // that still holds its pid.
        pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        gone = child;
    }
    for (const pid_t owner : {gone, ::getpid(), static_cast<pid_t>(1)})
        ASSERT_EQ(platform::DivertRules::install(filter, platform::DivertRules::chainName(owner, 0), 20999,
                      sluicer::SystemDivertLayer::Mark),
            platform::DivertRules::Result::Done);
    // Shows that the leftovers really were there, so that finding them absent later means
    // something.
    ASSERT_NE(mangleTable().find(platform::DivertRules::chainName(gone, 0)), std::string::npos);

    auto engine = DivertCaptureEngine::forThisProcess();
    const CaptureEngine::Opened opened = engine->open(GameFilter);
    ASSERT_EQ(opened.outcome.status, CaptureEngine::Status::Ready);
    // This count is what proves our own leftover was removed: the new chain has the same name,
    // built from our pid and handle 0, so the table alone cannot tell them apart.
    EXPECT_EQ(engine->sweptHandles(), 3);
    const std::string table = mangleTable();
    EXPECT_EQ(table.find(platform::DivertRules::chainName(gone, 0)), std::string::npos);
    EXPECT_EQ(table.find(platform::DivertRules::chainName(1, 0)), std::string::npos);
    EXPECT_NE(table.find(platform::DivertRules::chainName(::getpid(), 0)), std::string::npos) << "our new chain";

    // Port 27015 lies within the filter's range, so only the address exclusion keeps this datagram
    // out of the capture.
    ASSERT_TRUE(m_namespaces.run("game", {"addr", "add", std::string(RelayAddress) + "/32", "dev", "lo"}));
    UniqueFd relay;
    m_namespaces.inside("game", [&] { relay = udpSocket(RelayAddress, 27015); });
    const UniqueFd game = udpSocket(GameAddress, 40001);
    ASSERT_TRUE(relay.isValid() && game.isValid());
    sendText(game, RelayAddress, 27015, "to the relay");
    // Nothing receives on the capture handle here, so a captured datagram would get no verdict and
    // never arrive.
    EXPECT_EQ(receiveText(relay), "to the relay") << "the relay is excluded from capture";
    opened.handle->close();
}
