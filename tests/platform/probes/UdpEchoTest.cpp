// The game-server echo against a loopback peer that answers each request as
// the test scripts it: the right reply, a wrong one, late, or not at all.
#include "probes/UdpEcho.h"

#include "base/UniqueFd.h"
#include "UdpTestSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::UniqueFd;

namespace {

// The delays scripted below add up to at most 170 ms in one case (150 and 20 ms), so a right reply
// stays within this limit.
constexpr std::chrono::milliseconds Limit = 300ms;

enum class Kind { Right, WrongSequence, NineBytes };

struct Answer {
    Kind kind = Kind::Right;
    std::chrono::milliseconds delay{0};
};

// What the peer sends back for one request: nothing, or these answers in turn.
using Script = std::vector<Answer>;

// A UDP echo peer on 127.0.0.1 that answers its n-th request with the n-th
// script (nothing once the scripts run out) and counts the requests.
class EchoPeer {
public:
    // Binding to port 0 lets the kernel pick a free port, and getsockname then reads back which
    // one it was. The thread starts last because serve() uses the socket, the scripts and the
    // counters as soon as it runs.
    explicit EchoPeer(std::vector<Script> scripts)
        : m_socket(udptest::udpSocket("127.0.0.1", 0))
        , m_scripts(std::move(scripts))
    {
        sockaddr_in at{};
        socklen_t size = sizeof at;
        ::getsockname(m_socket.get(), reinterpret_cast<sockaddr*>(&at), &size);
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The flag must be set before the join, or serve() would loop for good. The join may take one
    // 20 ms poll, plus the delays of a script still being answered. The members are destroyed only
    // afterwards, so the thread never sees a closed socket.
    ~EchoPeer()
    {
        m_stop = true;
        m_thread.join();
    }
    // The thread holds `this`, so the peer has to stay where it was built.
    EchoPeer(const EchoPeer&) = delete;
    EchoPeer& operator=(const EchoPeer&) = delete;

    std::uint16_t port() const { return m_port; }
    int requests() const { return m_requests; }

private:
    void serve()
    {
        // The 20 ms timeout bounds how long a quiet peer takes to notice m_stop. A timeout and a
        // poll error both lead back to that check.
        while (!m_stop) {
            pollfd watch{m_socket.get(), POLLIN, 0};
            if (::poll(&watch, 1, 20) <= 0)
                continue;
            // Larger than the eight bytes of a request, so an overlong datagram shows up as longer
            // than eight instead of being cut to the right size.
            std::uint8_t request[64];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t got = ::recvfrom(m_socket.get(), request, sizeof request, 0,
                                           reinterpret_cast<sockaddr*>(&from), &size);
            // Drops datagrams of another length and a failed receive (-1) before they are counted
            // or use up a script.
            if (got != 8)
                continue;
            // The count rises before any answer, so a request met with silence is counted too. The
            // old value picks the script: the first request gets index 0.
            const std::size_t index = static_cast<std::size_t>(m_requests++);
            // Bytes 4 to 7 hold the sequence, high byte first: 00 00 00 02 reads as 2. Widening
            // before the shift keeps a byte of 0x80 or more from running into the sign bit of an
            // int.
            const std::uint32_t sequence = (std::uint32_t{request[4]} << 24) | (std::uint32_t{request[5]} << 16)
                | (std::uint32_t{request[6]} << 8) | request[7];
            if (index < m_scripts.size())
                answer(m_scripts[index], sequence, from);
        }
    }

    // Runs on the peer's thread, so delays add up within a script, and a request arriving
    // meanwhile waits in the socket until the last answer is sent.
    void answer(const Script& script, std::uint32_t sequence, const sockaddr_in& to)
    {
        for (const Answer& a : script) {
            std::this_thread::sleep_for(a.delay);
            std::vector<std::uint8_t> datagram;
            const auto reply = platform::udpEchoReply(a.kind == Kind::WrongSequence ? sequence + 7 : sequence);
            datagram.assign(reply.begin(), reply.end());
            // The first eight bytes stay a right reply, so the length alone makes this datagram
            // wrong.
            if (a.kind == Kind::NineBytes)
                datagram.push_back(0);
            ::sendto(m_socket.get(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to);
        }
    }

    UniqueFd m_socket;
    std::vector<Script> m_scripts;
    std::uint16_t m_port = 0;
    // Written by the peer's thread and read by the test's, hence atomic.
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

const std::uint32_t Loopback = htonl(INADDR_LOOPBACK);

struct EchoCase {
    const char* name;
    std::vector<Script> scripts;
    bool answered;
    // The round trip lies in [least, below) when answered.
    std::chrono::milliseconds least;
    // In the two races this is the slower exchange's delay: with 150 and 20 ms, a result of 150 ms
    // or more would mean the slower one was reported.
    std::chrono::milliseconds below;
    int requests;
};

} // namespace

TEST(UdpEchoTest, DatagramsCarryTheMarkersAndTheSequenceBigEndian)
{
    EXPECT_EQ(platform::udpEchoRequest(0x01020304),
              (platform::UdpEchoDatagram{0x13, 0x37, 0xCA, 0xFE, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(platform::udpEchoReply(2), (platform::UdpEchoDatagram{0x13, 0x37, 0xF0, 0x0D, 0, 0, 0, 2}));
    const auto request = platform::udpEchoRequest(2);
    EXPECT_FALSE(platform::isUdpEchoReplyTo(request, 2)) << "a request is no reply";
}

TEST(UdpEchoTest, ExchangesAgainstAScriptedPeer)
{
    const Answer right{Kind::Right, 0ms};
    // The outer braces of each row hold one script per expected request, the inner ones the
    // answers to that request. Rows without an answer leave both bounds at 0 ms, since they are
    // not checked.
    const EchoCase cases[] = {
        {"both answered", {{right}, {right}}, true, 0ms, Limit, 2},
        {"wrong sequence is ignored until the limit", {{{Kind::WrongSequence, 0ms}}}, false, 0ms, 0ms, 1},
        {"nine bytes are ignored until the limit", {{{Kind::NineBytes, 0ms}}}, false, 0ms, 0ms, 1},
        {"the right reply after a wrong one still counts",
         {{{Kind::WrongSequence, 0ms}, {Kind::NineBytes, 0ms}, right}, {right}}, true, 0ms, Limit, 2},
        {"silence sends no second request", {}, false, 0ms, 0ms, 1},
        {"a faster second exchange wins", {{{Kind::Right, 150ms}}, {{Kind::Right, 20ms}}}, true, 20ms, 150ms, 2},
        {"a slower second exchange loses", {{{Kind::Right, 20ms}}, {{Kind::Right, 150ms}}}, true, 20ms, 150ms, 2},
        {"a silent second exchange keeps the first", {{{Kind::Right, 40ms}}}, true, 40ms, Limit, 2},
    };
    for (const EchoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer for each case starts the count and the script index at zero, and no late
        // datagram of the case before can reach it.
        EchoPeer peer(c.scripts);
        const auto roundTrip = platform::udpEchoRoundTrip(Loopback, peer.port(), Limit);
        // Stops the test on a mismatch, because the bounds below dereference the result.
        ASSERT_EQ(roundTrip.has_value(), c.answered);
        if (c.answered) {
            EXPECT_GE(*roundTrip, c.least);
            EXPECT_LT(*roundTrip, c.below);
        }
        EXPECT_EQ(peer.requests(), c.requests);
    }
}

TEST(UdpEchoTest, PortZeroSendsNothing)
{
    EXPECT_FALSE(platform::udpEchoRoundTrip(Loopback, 0, Limit).has_value());
}
