#include "tunnel/RelaySendBatch.h"
#include "UdpTestSockets.h"

#include <gtest/gtest.h>

#include <cstring>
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
    const int socket = connectedSocket();
    const std::uint16_t port = m_port;
    m_receiver.reset();
    ASSERT_EQ(::send(socket, "into the void", 13, 0), 13);
    m_receiver = udptest::udpSocket("127.0.0.1", port);
    ASSERT_TRUE(m_receiver.isValid());
    RelaySendBatch batch({socket}, 4, 0);
    for (const char* text : {"first", "second", "third"})
        queueText(batch, 0, text);
    batch.flush();
    EXPECT_EQ(arrivals(2), (std::vector<std::string>{"second", "third"}));
}
