/*
 * Runs the divert layer against the real kernel, with a game host and a server in network
 * namespaces. Packets sent by a game socket are caught by the handle's rules, read with receive
 * and then either passed on or consumed, and the server socket shows what got through. In the
 * other direction, hand-built packets go out through the handle or in through the shared
 * PacketInjector. The fixture opens the injector once per test, before a handle can be opened,
 * because each handle is given it.
 */
#include "divert/ConnectionTracking.h"
#include "divert/DivertHandle.h"
#include "divert/DivertRules.h"
#include "divert/PacketChecksums.h"
#include "GameHostNamespaces.h"
#include "UdpTestSockets.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

using platform::DivertAddress;
using platform::DivertHandle;
using platform::DivertQueue;
using platform::UniqueFd;

namespace {

// Shared by the injector, the handles and the rules installed by hand; it has to be the same in
// each, since the rules exempt packets by this mark.
constexpr std::uint32_t Mark = 0x51c1;
constexpr const char* GameAddress = "198.18.0.2";
constexpr const char* ServerAddress = "198.18.0.1";
constexpr const char* CaptureGamePort = "outbound and udp and udp.DstPort == 27015";

// Network byte order, so the value can be copied into a header or compared with sin_addr as it is.
std::uint32_t ipv4(const char* text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

using udptest::endpoint;
using udptest::receiveText;
using udptest::sendText;
using udptest::udpSocket;

// A whole IPv4/UDP packet, checksums left to the layer.
std::vector<unsigned char> udpPacket(const char* source, std::uint16_t sourcePort, const char* destination,
    std::uint16_t destinationPort, const std::string& payload)
{
    // 20 bytes of IPv4 header without options plus 8 of UDP header. The length fields have 16
    // bits, so the payload may not exceed 65507 bytes.
    std::vector<unsigned char> packet(28 + payload.size());
    const auto total = static_cast<std::uint16_t>(packet.size());
    const auto udpLength = static_cast<std::uint16_t>(payload.size() + 8);
    // Version 4 and a header of 5 words, which is 20 bytes.
    packet[0] = 0x45;
    // Lengths and ports are written high byte first, as the wire wants them. A payload of 3000
    // bytes makes a total of 3028, written as 0x0B 0xD4.
    packet[2] = static_cast<unsigned char>(total >> 8);
    packet[3] = static_cast<unsigned char>(total);
    packet[8] = 64;
    // Protocol 17 is UDP.
    packet[9] = 17;
    const std::uint32_t from = ipv4(source);
    const std::uint32_t to = ipv4(destination);
    // The addresses are in network order already, so they are copied without swapping. Bytes 10-11
    // and 26-27, the two checksums, stay zero.
    std::memcpy(&packet[12], &from, 4);
    std::memcpy(&packet[16], &to, 4);
    packet[20] = static_cast<unsigned char>(sourcePort >> 8);
    packet[21] = static_cast<unsigned char>(sourcePort);
    packet[22] = static_cast<unsigned char>(destinationPort >> 8);
    packet[23] = static_cast<unsigned char>(destinationPort);
    packet[24] = static_cast<unsigned char>(udpLength >> 8);
    packet[25] = static_cast<unsigned char>(udpLength);
    std::memcpy(&packet[28], payload.data(), payload.size());
    return packet;
}

// The game host and a server behind a veth of MTU 1280; the test's main thread
// lives in the game host.
class DivertLayerTest : public GameHostNamespaces {
protected:
    DivertLayerTest()
        : GameHostNamespaces(GameAddress, ServerAddress, "1280")
    {
    }

    void SetUp() override
    {
        GameHostNamespaces::SetUp();
        // A failed ASSERT in the base class returns from that function only, so without this check
        // the injector would be opened without a finished set-up.
        if (HasFatalFailure())
            return;
        platform::PacketInjector::Opened injector
            = platform::PacketInjector::open({"sluicer" + std::to_string(::getpid()), ipv4("169.254.77.1"), Mark});
        ASSERT_TRUE(injector.injector) << injector.what << " " << std::strerror(injector.error);
        m_injector = std::move(injector.injector);
    }

    // Undoes SetUp in reverse order. The handles are locals of the test bodies and are gone by the
    // time this runs.
    void TearDown() override
    {
        m_injector.reset();
        GameHostNamespaces::TearDown();
    }

    // Opens a handle for this process. The number keeps the chain names of several handles apart,
    // and firstQueue is where the search for a free queue starts. ASSERT cannot be used in a
    // function that returns a value, so a failure may come back as null and callers have to check
    // the pointer.
    std::unique_ptr<DivertHandle> openHandle(const char* filter, unsigned number = 0, std::uint16_t firstQueue = 100)
    {
        DivertHandle::Opened opened
            = DivertHandle::open(filter, {::getpid(), number, Mark, firstQueue}, m_injector);
        EXPECT_EQ(opened.status, DivertHandle::Status::Ready) << opened.what << " " << std::strerror(opened.error);
        return std::move(opened.handle);
    }

    std::shared_ptr<platform::PacketInjector> m_injector;
};

} // namespace

TEST_F(DivertLayerTest, PassedOnPacketsArriveUnchangedAndConsumedOnesNever)
{
    auto handle = openHandle(CaptureGamePort);
    ASSERT_TRUE(handle);
    const UniqueFd server = serverSocket(27015);
    const UniqueFd otherServer = serverSocket(27016);
    const UniqueFd game = udpSocket(GameAddress, 40000);
    ASSERT_TRUE(server.isValid() && otherServer.isValid() && game.isValid());

    std::vector<unsigned char> buffer(65575);
    for (const char* text : {"one", "two", "three"}) {
        // One packet at a time: each is sent, received and given its verdict before the next, so
        // the buffer and the address belong to the text being checked.
        sendText(game, ServerAddress, 27015, text);
        std::size_t length = 0;
        DivertAddress address;
        ASSERT_EQ(handle->receive(buffer, length, address), DivertQueue::Received::Packet);
        // Headers of 20 and 8 bytes precede the text, so "one" arrives as 31 bytes.
        ASSERT_EQ(length, 28 + std::strlen(text));
        EXPECT_TRUE(address.outbound);
        EXPECT_FALSE(address.loopback);
        EXPECT_EQ(std::memcmp(&buffer[28], text, std::strlen(text)), 0);
        // The kernel completed the checksums before queueing: recomputing changes nothing.
        std::vector<unsigned char> copy(buffer.begin(), buffer.begin() + static_cast<long>(length));
        platform::completeChecksums(copy);
        EXPECT_TRUE(std::equal(copy.begin(), copy.end(), buffer.begin()));
        if (std::string(text) == "two")
            handle->consume(address);
        else
            handle->passOn(address);
    }
    EXPECT_EQ(receiveText(server), "one");
    // Next after "one" comes "three": "two" was consumed, and a leak would show up here in its
    // place.
    EXPECT_EQ(receiveText(server), "three") << "the consumed packet never left";

    sendText(game, ServerAddress, 27016, "elsewhere");
    EXPECT_EQ(receiveText(otherServer), "elsewhere") << "other ports are not captured";

    // Seen before closing, so that finding no chain afterwards proves that close removed it.
    EXPECT_NE(mangleTable().find(handle->chain()), std::string::npos);
    handle->close();
    EXPECT_EQ(mangleTable().find("sluicer-"), std::string::npos) << "close leaves no rule";
}

TEST_F(DivertLayerTest, InjectedPacketsAreNotCapturedAgainAndLargeOnesAreFragmented)
{
    auto handle = openHandle(CaptureGamePort);
    ASSERT_TRUE(handle);
    const UniqueFd server = serverSocket(27015);
    const std::string payload(3000, 'p');
    // Built to match the capture filter, port 27015 included. Only the mark keeps it out of the
    // queue; nobody calls receive here, so a recaptured packet would never reach the server.
    std::vector<unsigned char> packet = udpPacket(GameAddress, 40000, ServerAddress, 27015, payload);
    DivertAddress outbound;
    outbound.outbound = true;
    EXPECT_EQ(handle->send(packet, outbound), 0);
    sockaddr_in from{};
    // At an MTU of 1280 a fragment carries at most 1256 bytes after its header, as offsets count
    // in units of 8. The 3008 bytes of UDP header and payload thus need three fragments, and the
    // server's kernel joins them again.
    EXPECT_EQ(receiveText(server, &from), payload) << "fragmented at the 1280-byte MTU and reassembled";
    EXPECT_EQ(ntohs(from.sin_port), 40000);
}

TEST_F(DivertLayerTest, AnswersThroughTheDeviceReachTheGamePastAStatefulFirewall)
{
    const UniqueFd game = udpSocket(GameAddress, 40001);
    ASSERT_TRUE(game.isValid());
    // The order matters: answers to known connections are accepted first, and the remaining UDP is
    // dropped.
    const std::string firewall = "*filter\n-A INPUT -m conntrack --ctstate ESTABLISHED,RELATED -j ACCEPT\n"
                                 "-A INPUT -p udp -j DROP\nCOMMIT\n";
    ASSERT_EQ(m_namespaces.exec("game", {"/usr/sbin/iptables-restore"}, firewall).exitCode, 0);

    std::vector<unsigned char> answer = udpPacket(ServerAddress, 27015, GameAddress, 40001, "answer");
    // The kernel discards an IPv4 packet with a wrong header checksum, and the zeros left by
    // udpPacket would be one.
    platform::completeChecksums(answer);
    ASSERT_EQ(m_injector->sendInbound(answer), 0);
    EXPECT_EQ(receiveText(game), "") << "without a conntrack entry the answer is NEW and dropped";

    const auto tracking = platform::ConnectionTracking::open();
    ASSERT_TRUE(tracking);
    // The entry is made in the game's direction, game to server, so that the server's packet
    // counts as its reply and is ESTABLISHED. Ports go in here in network order, unlike those
    // given to udpPacket.
    ASSERT_EQ(tracking->expectUdpAnswers(ipv4(GameAddress), htons(40001), ipv4(ServerAddress), htons(27015)), 0);
    EXPECT_EQ(tracking->expectUdpAnswers(ipv4(GameAddress), htons(40001), ipv4(ServerAddress), htons(27015)), 0)
        << "an entry that exists already counts as made";
    ASSERT_EQ(m_injector->sendInbound(answer), 0);
    sockaddr_in from{};
    EXPECT_EQ(receiveText(game, &from), "answer");
    EXPECT_EQ(from.sin_addr.s_addr, ipv4(ServerAddress));
    EXPECT_EQ(ntohs(from.sin_port), 27015);
}

TEST_F(DivertLayerTest, LoopbackPacketsCanBeInjectedInbound)
{
    // Nothing is bound to the source port 51821; the proxy socket merely receives what claims to
    // come from there.
    const UniqueFd proxy = udpSocket("127.0.0.1", 40002);
    std::vector<unsigned char> packet = udpPacket("127.0.0.1", 51821, "127.0.0.1", 40002, "local");
    platform::completeChecksums(packet);
    ASSERT_EQ(m_injector->sendInbound(packet), 0);
    EXPECT_EQ(receiveText(proxy), "local");
}

TEST_F(DivertLayerTest, AQueueNumberTakenByAnotherHandleIsSkipped)
{
    // Both handles start looking at 200. The first takes it, so the second has to move on instead
    // of failing, and its handle number 1 keeps the chain names distinct.
    auto first = openHandle(CaptureGamePort, 0, 200);
    auto second = openHandle("outbound and udp and udp.DstPort == 27016", 1, 200);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->queueNumber(), 200);
    EXPECT_NE(second->queueNumber(), 200);
}

TEST_F(DivertLayerTest, WithNobodyOnTheQueueTrafficGoesDirectAndTheNextStartSweepsTheChain)
{
    // A sluicer that died: its rules name a queue nobody reads, and its pid is gone.
    pid_t dead = 0;
    char truePath[] = "/usr/bin/true";
    char* argv[] = {truePath, nullptr};
    // The child must also be reaped: a zombie still has its pid, kill(pid, 0) would succeed on it,
    // and the sweep below would take the owner for running.
    ASSERT_EQ(::posix_spawn(&dead, truePath, nullptr, nullptr, argv, nullptr), 0);
    ::waitpid(dead, nullptr, 0);
    const auto filter = platform::parseDivertFilter(CaptureGamePort);
    ASSERT_TRUE(filter);
    const std::string deadChain = platform::DivertRules::chainName(dead, 0);
    // Installed without a DivertHandle, so the rules exist while no one opens queue 999.
    ASSERT_EQ(platform::DivertRules::install(*filter, deadChain, 999, Mark), platform::DivertRules::Result::Done);
    // Captures another port than the dead chain does, so it cannot be what lets "direct" through
    // or holds it back. Its owner is this running process, which the sweep has to spare.
    auto live = openHandle("outbound and udp and udp.DstPort == 27016", 3);
    ASSERT_TRUE(live);

    const UniqueFd server = serverSocket(27015);
    const UniqueFd game = udpSocket(GameAddress, 40003);
    sendText(game, ServerAddress, 27015, "direct");
    EXPECT_EQ(receiveText(server), "direct") << "--queue-bypass: an unread queue fails open";

    // The predicate answers whether an owner is gone: kill with signal 0 sends nothing and fails
    // when the pid does not exist.
    EXPECT_EQ(platform::DivertRules::sweep([](pid_t pid) { return ::kill(pid, 0) != 0; }), 1);
    const std::string table = mangleTable();
    EXPECT_EQ(table.find(deadChain), std::string::npos);
    EXPECT_NE(table.find(live->chain()), std::string::npos) << "a running owner's chain stays";
}

// Packets still queued when a handle closes (the capture thread has ended,
// the rules are gone) go on unchanged instead of being dropped with the queue,
// and so does a burst read in one batch and consumed in part.
TEST_F(DivertLayerTest, ClosingPassesOnWhatIsStillQueued)
{
    auto handle = openHandle(CaptureGamePort);
    ASSERT_TRUE(handle);
    const UniqueFd server = serverSocket(27015);
    const UniqueFd game = udpSocket(GameAddress, 40000);
    ASSERT_TRUE(server.isValid() && game.isValid());
    for (const char* text : {"a", "b", "c", "d"})
        sendText(game, ServerAddress, 27015, text);
    std::vector<unsigned char> buffer(65575);
    std::size_t length = 0;
    DivertAddress address;
    ASSERT_EQ(handle->receive(buffer, length, address), DivertQueue::Received::Packet);
    handle->consume(address); // "a"
    ASSERT_EQ(handle->receive(buffer, length, address), DivertQueue::Received::Packet);
    handle->passOn(address); // "b"
    // At this point "c" and "d" have never been received by the test, while "a" and "b" have their
    // verdicts. Closing has to let the first two go without reviving "a".
    handle->close();
    handle.reset();
    std::vector<std::string> arrived;
    // receiveText gives an empty string when nothing more arrives, which ends the loop; the
    // payloads are therefore never empty.
    for (std::string text = receiveText(server); !text.empty(); text = receiveText(server))
        arrived.push_back(text);
    EXPECT_EQ(arrived, (std::vector<std::string>{"b", "c", "d"}));
}
