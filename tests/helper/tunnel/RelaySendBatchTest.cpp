#include "tunnel/RelaySendBatch.h"
#include "UdpTestSockets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <poll.h>
#include <string>
#include <vector>

using namespace sluicer;

namespace {

// Every path's socket connected to one receiver on loopback, so the order in
// which the paths' packets leave is the order in which it reads them.
class RelaySendBatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_receiver = udptest::udpSocket("127.0.0.1", 0);
        ASSERT_TRUE(m_receiver.isValid());
        sockaddr_in bound{};
        socklen_t size = sizeof bound;
        ::getsockname(m_receiver.get(), reinterpret_cast<sockaddr*>(&bound), &size);
        m_port = ntohs(bound.sin_port);
    }

    int connectedSocket()
    {
        platform::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        const sockaddr_in to = udptest::endpoint("127.0.0.1", m_port);
        EXPECT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
        m_senders.push_back(std::move(fd));
        return m_senders.back().get();
    }

    // A sender whose last datagram met a closed port: the port-unreachable
    // that came back fails its next send. The receiver is back by then.
    int socketWithARefusalPending()
    {
        const int socket = connectedSocket();
        const std::uint16_t port = m_port;
        m_receiver.reset();
        EXPECT_EQ(::send(socket, "into the void", 13, 0), 13);
        m_receiver = udptest::udpSocket("127.0.0.1", port);
        return socket;
    }

    static void queueText(RelaySendBatch& batch, std::size_t path, const std::string& text)
    {
        std::memcpy(batch.slot(path), text.data(), text.size());
        batch.queue(path, text.size());
    }

    // The next `count` datagrams (each within a second), and any more that
    // is already waiting.
    std::vector<std::string> arrivals(std::size_t count)
    {
        std::vector<std::string> texts;
        for (std::string text; texts.size() < count && !(text = udptest::receiveText(m_receiver)).empty();)
            texts.push_back(text);
        char extra[64];
        for (ssize_t got; (got = ::recv(m_receiver.get(), extra, sizeof extra, MSG_DONTWAIT)) >= 0;)
            texts.emplace_back(extra, static_cast<std::size_t>(got));
        return texts;
    }

    platform::UniqueFd m_receiver;
    std::uint16_t m_port = 0;
    std::vector<platform::UniqueFd> m_senders;
};

} // namespace

TEST_F(RelaySendBatchTest, AFlushSendsPathByPathInPathOrderAndKeepsEachPathsOrder)
{
    RelaySendBatch batch({connectedSocket(), -1, connectedSocket()}, 4, 0);
    queueText(batch, 2, "entry 1");
    queueText(batch, 0, "exit 1");
    queueText(batch, 1, "no socket");
    queueText(batch, 2, "entry 2");
    queueText(batch, 0, "exit 2");
    EXPECT_FALSE(batch.isEmpty());
    batch.flush();
    EXPECT_TRUE(batch.isEmpty());
    EXPECT_EQ(arrivals(4), (std::vector<std::string>{"exit 1", "exit 2", "entry 1", "entry 2"}));
}

TEST_F(RelaySendBatchTest, APathWithAllItsSlotsTakenMakesTheBatchFullUntilTheFlush)
{
    RelaySendBatch batch({connectedSocket(), connectedSocket()}, 2, 0);
    queueText(batch, 1, "a");
    EXPECT_FALSE(batch.isFull());
    queueText(batch, 1, "b");
    EXPECT_TRUE(batch.isFull());
    batch.flush();
    EXPECT_FALSE(batch.isFull());
    queueText(batch, 1, "c");
    queueText(batch, 0, "d");
    batch.flush();
    EXPECT_EQ(arrivals(4), (std::vector<std::string>{"a", "b", "d", "c"}));
}

// The relay's port-unreachable is reported on the next send, which it fails:
// that one packet is lost, as a send of its own would be, and the others of
// the batch still go.
TEST_F(RelaySendBatchTest, AFailureOfOnePacketCostsThatPacketAlone)
{
    const int socket = socketWithARefusalPending();
    ASSERT_TRUE(m_receiver.isValid());
    RelaySendBatch batch({socket}, 4, 0);
    for (const char* text : {"first", "second", "third"})
        queueText(batch, 0, text);
    batch.flush();
    EXPECT_EQ(arrivals(2), (std::vector<std::string>{"second", "third"}));
}

// Packets of one length leave as one segmented send, cut into the same
// datagrams again before the receiver; a change of length starts a new run,
// and the order within the path holds across runs.
TEST_F(RelaySendBatchTest, RunsOfOneLengthArriveAsTheSameDatagramsInOrder)
{
    RelaySendBatch batch({connectedSocket(), connectedSocket()}, 8, 0);
    for (const char* text : {"exit-1", "exit-2", "exit-3", "ex-4", "exit-5", "exit-6"})
        queueText(batch, 0, text);
    for (const char* text : {"entry-1", "entry-2"})
        queueText(batch, 1, text);
    batch.flush();
    EXPECT_EQ(arrivals(8),
        (std::vector<std::string>{"exit-1", "exit-2", "exit-3", "ex-4", "exit-5", "exit-6", "entry-1", "entry-2"}));
}

// A receiver that takes segmented datagrams whole sees the run as one buffer
// with its segment size: the packets did go through the stack together.
TEST_F(RelaySendBatchTest, ARunOfOneLengthGoesThroughTheStackAsOneSend)
{
    const int on = 1;
    ASSERT_EQ(::setsockopt(m_receiver.get(), IPPROTO_UDP, UDP_GRO, &on, sizeof on), 0);
    RelaySendBatch batch({connectedSocket()}, 8, 0);
    for (const char* text : {"aaaa", "bbbb", "cccc"})
        queueText(batch, 0, text);
    batch.flush();

    pollfd ready{m_receiver.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 1000), 1);
    char bytes[64];
    iovec io{bytes, sizeof bytes};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(int))];
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(m_receiver.get(), &message, 0);
    ASSERT_EQ(got, 12);
    EXPECT_EQ(std::string(bytes, 12), "aaaabbbbcccc");
    const cmsghdr* size = CMSG_FIRSTHDR(&message);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->cmsg_type, UDP_GRO);
    int segment = 0;
    std::memcpy(&segment, CMSG_DATA(size), sizeof segment);
    EXPECT_EQ(segment, 4);
}

// A segmented send that fails (here on the error a relay's port-unreachable
// left) goes again packet by packet: the run is not lost with it.
TEST_F(RelaySendBatchTest, AFailedRunGoesAgainPacketByPacket)
{
    const int socket = socketWithARefusalPending();
    ASSERT_TRUE(m_receiver.isValid());
    RelaySendBatch batch({socket}, 4, 0);
    for (const char* text : {"one", "two", "six"})
        queueText(batch, 0, text);
    batch.flush();
    EXPECT_EQ(arrivals(3), (std::vector<std::string>{"one", "two", "six"}));
}
