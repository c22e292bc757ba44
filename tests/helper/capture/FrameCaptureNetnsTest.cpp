/*
 * Runs the engine on the system's own frame layer inside network namespaces, with a game host and
 * a server one link apart. Real sockets send the datagrams, while tc and ip show which filters and
 * devices exist. Every test checks the prerequisites, starts the capture, and then looks at what
 * arrives and what is left behind after a close, a vanished adapter or a kill. Where the process
 * must die, the engine runs in a forked child and the test watches from outside.
 */
#include "capture/FrameCaptureEngine.h"
#include "GameHostNamespaces.h"
#include "RecordingOutput.h"
#include "UdpTestSockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::UniqueFd;
using sluicer::CaptureEngine;
using sluicer::CaptureHandle;
using sluicer::CaptureInfo;
using sluicer::FrameCaptureEngine;

namespace {

constexpr const char* GameAddress = "198.18.0.2";
constexpr const char* ServerAddress = "198.18.0.1";

using udptest::receiveText;
using udptest::sendText;
using udptest::udpSocket;

// The game host holding the engine on the system's frame layer, and a game
// server one link away.
class FrameCaptureNetnsTest : public GameHostNamespaces {
protected:
    FrameCaptureNetnsTest()
        : GameHostNamespaces(GameAddress, ServerAddress)
    {
    }

    // The game's UDP to 27015-27016: "consume" is taken, the rest goes on,
    // and every datagram is answered from the server toward the game.
    CaptureEngine::WholeCapture gameUdp()
    {
        CaptureEngine::WholeCapture capture;
        capture.udpRanges = {{27015, 27016}};
        capture.udp = [](CaptureHandle& handle, unsigned char* packet, std::size_t length, const CaptureInfo& info) {
            // 28 is 20 bytes of IPv4 header without options and 8 of UDP; the text runs from there
            // to the packet's end.
            const std::string text(packet + 28, packet + length);
            if (text == "consume")
                handle.consume(info);
            else
                handle.passOn(info);
            if (text != "answer me")
                return;
            // The server's answer, as the tunnel would rebuild it.
            std::vector<unsigned char> answer(packet, packet + length);
            // Addresses and ports are swapped by copying from `packet`, which is still unchanged,
            // so no temporary is needed. The source address is at 12 and the destination at 16,
            // the source port at 20 and the destination port at 22.
            std::memcpy(answer.data() + 12, packet + 16, 4);
            std::memcpy(answer.data() + 16, packet + 12, 4);
            std::memcpy(answer.data() + 20, packet + 22, 2);
            std::memcpy(answer.data() + 22, packet + 20, 2);
            const std::string reply = "answered";
            answer.resize(28 + reply.size());
            std::memcpy(answer.data() + 28, reply.data(), reply.size());
            // The new total is 28 + 8 = 36, so the high byte of the IP length is 0. The UDP length
            // at 24 and 25 becomes 8 + 8 = 16 in the same way. Both fit one byte as long as the
            // reply stays short.
            answer[2] = 0;
            answer[3] = static_cast<unsigned char>(answer.size());
            answer[24] = 0;
            answer[25] = static_cast<unsigned char>(8 + reply.size());
            // Keeps the origin of the game's datagram, so the answer returns by the same adapter;
            // turning the direction sends it up to the game.
            CaptureInfo inbound = info;
            inbound.outbound = false;
            (void)handle.inject(answer, inbound);
        };
        capture.output = &m_output;
        capture.requestStop = [this] { m_stopRequested = true; };
        return capture;
    }

    // What tc prints for the link to the server. The tests take an empty text to mean that no
    // filter is there.
    std::string egressFilters() const
    {
        return m_namespaces.exec("game", {"/usr/sbin/tc", "filter", "show", "dev", "vserver", "egress"}).output;
    }

    // One line for each link. The tests look for "slf" in it to see whether a device was left.
    std::string links() const { return m_namespaces.exec("game", {"/usr/sbin/ip", "-o", "link", "show"}).output; }

    RecordingOutput m_output;
    std::atomic<bool> m_stopRequested{false};
};

} // namespace

TEST_F(FrameCaptureNetnsTest, TakenDatagramsGoOnOrStayAndAnswersGetIn)
{
    auto engine = FrameCaptureEngine::forThisProcess();
    const CaptureEngine::Outcome check = engine->checkPrerequisites();
    ASSERT_EQ(check.status, CaptureEngine::Status::Ready) << check.what << " " << std::strerror(check.error);
    CaptureEngine::Opened opened = engine->start(gameUdp());
    ASSERT_TRUE(opened.handle) << testing::PrintToString(m_output.errors());
    EXPECT_NE(egressFilters().find("u32"), std::string::npos);
    const UniqueFd server = serverSocket(27015);
    const UniqueFd game = udpSocket(GameAddress, 40000);
    ASSERT_TRUE(server.isValid() && game.isValid());

    // Sent in this order over one link, so "after" arriving straight after "pass" shows that
    // "consume" was dropped and not just late.
    for (const std::string text : {"pass", "consume", "after", "answer me"})
        sendText(game, ServerAddress, 27015, text);
    EXPECT_EQ(receiveText(server), "pass");
    EXPECT_EQ(receiveText(server), "after") << "the consumed datagram never left";
    EXPECT_EQ(receiveText(server), "answer me");
    sockaddr_in from{};
    EXPECT_EQ(receiveText(game, &from), "answered");
    // The server socket sent nothing. The address comes from the swap in the handler, so the game
    // sees an answer from the peer it wrote to.
    EXPECT_EQ(from.sin_addr.s_addr, inet_addr(ServerAddress));

    opened.handle->close();
    // Checked at once and without polling: the filters must be gone when close() returns.
    EXPECT_EQ(egressFilters(), "") << "the stop leaves no filter";
    sendText(game, ServerAddress, 27015, "direct");
    EXPECT_EQ(receiveText(server), "direct");
    // The device is looked for after the engine itself is gone, not after the close.
    engine.reset();
    EXPECT_EQ(links().find("slf"), std::string::npos) << "nor a device";
}

// The processor time this process has used, user and system.
std::chrono::microseconds processorTime()
{
    // Covers all threads of the process, so a spinning reader thread counts although the test's
    // own thread sleeps.
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    return std::chrono::seconds(used.ru_utime.tv_sec + used.ru_stime.tv_sec)
        + std::chrono::microseconds(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
}

// An adapter deleted while the engine holds its frames back: its filters and
// qdisc go with it, the engine neither fails nor spins over it, the other
// adapter's traffic is still carried, and the stop is as clean as ever.
TEST_F(FrameCaptureNetnsTest, AnAdapterThatGoesAwayMidRunLeavesTheOthersCarried)
{
    const auto ip = [this](const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {"/usr/sbin/ip"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return m_namespaces.exec("game", command).exitCode;
    };
    // Both ends stay in the game's namespace, and deleting one end of a veth pair removes the
    // other with it.
    ASSERT_EQ(ip({"link", "add", "vgone", "type", "veth", "peer", "name", "vgonepeer"}), 0);
    for (const auto& [device, address] : {std::pair{"vgone", "10.77.0.1/24"}, {"vgonepeer", "10.77.1.1/24"}}) {
        ASSERT_EQ(ip({"addr", "add", address, "dev", device}), 0);
        ASSERT_EQ(ip({"link", "set", device, "up"}), 0);
    }
    auto engine = FrameCaptureEngine::forThisProcess();
    ASSERT_EQ(engine->checkPrerequisites().status, CaptureEngine::Status::Ready);
    CaptureEngine::Opened opened = engine->start(gameUdp());
    ASSERT_TRUE(opened.handle) << testing::PrintToString(m_output.errors());
    // Without a filter on this adapter the deletion below would prove nothing.
    ASSERT_NE(m_namespaces.exec("game", {"/usr/sbin/tc", "filter", "show", "dev", "vgone", "egress"}).output, "");

    ASSERT_EQ(ip({"link", "del", "vgone"}), 0);
    // A reader that spins would use close to the whole second on one processor; the limit is a
    // tenth of that.
    const auto before = processorTime();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(processorTime() - before, 100ms) << "the reader spins over the adapter that went";

    const UniqueFd server = serverSocket(27015);
    const UniqueFd game = udpSocket(GameAddress, 40000);
    ASSERT_TRUE(server.isValid() && game.isValid());
    for (const std::string text : {"consume", "after", "answer me"})
        sendText(game, ServerAddress, 27015, text);
    // "consume" was sent first, so this also shows that the verdicts still work on the adapter
    // that is left.
    EXPECT_EQ(receiveText(server), "after");
    EXPECT_EQ(receiveText(server), "answer me");
    EXPECT_EQ(receiveText(game), "answered");
    EXPECT_FALSE(m_stopRequested.load()) << "the run goes on";

    opened.handle->close();
    EXPECT_EQ(egressFilters(), "");
    engine.reset();
    EXPECT_EQ(links().find("slf"), std::string::npos);
}

// A forked copy of sluicer with the engine started; its pid once it is, else -1.
pid_t startedElsewhere(const std::function<CaptureEngine::WholeCapture()>& capture)
{
    // The child reports over this pipe, so the parent goes on only when the start is over.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        auto engine = FrameCaptureEngine::forThisProcess();
        const bool prepared = engine->checkPrerequisites().status == CaptureEngine::Status::Ready;
        // Engine and handle live on in the child while it pauses, so a kill meets a running
        // capture and no destructor gets to tidy up.
        const CaptureEngine::Opened opened = prepared ? engine->start(capture()) : CaptureEngine::Opened{};
        (void)!::write(ready[1], opened.handle ? "1" : "0", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char started = 0;
    // The parent has closed its own write end, so a child that dies before it answers ends this
    // read with 0 bytes instead of blocking it.
    const bool answered = ::read(ready[0], &started, 1) == 1;
    ::close(ready[0]);
    return answered && started == '1' ? child : -1;
}

// SIGKILL cannot be caught, so the process has no chance to stop its capture. Waiting then reaps a
// child, so it does not linger as a zombie.
void killAndWait(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// sluicer killed outright: its deadman removes the filters, and the game's
// datagrams go direct again.
TEST_F(FrameCaptureNetnsTest, AfterAKillTheDeadmanLetsTheGameGoDirect)
{
    const pid_t child = startedElsewhere([this] { return gameUdp(); });
    ASSERT_GT(child, 0);
    EXPECT_NE(egressFilters().find("u32"), std::string::npos);

    killAndWait(child);
    // The clean-up runs in another process after the kill, so it is given up to 200 times 10 ms,
    // two seconds.
    for (int tries = 0; tries < 200 && !egressFilters().empty(); ++tries)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(egressFilters(), "");
    const UniqueFd server = serverSocket(27015);
    const UniqueFd game = udpSocket(GameAddress, 40000);
    sendText(game, ServerAddress, 27015, "direct");
    EXPECT_EQ(receiveText(server), "direct");
}

// sluicer and its deadman killed outright: the filters stay until the next
// start sweeps them; another program's filter stays.
TEST_F(FrameCaptureNetnsTest, TheNextStartSweepsWhatADeadRunLeft)
{
    const pid_t child = startedElsewhere([this] { return gameUdp(); });
    ASSERT_GT(child, 0);
    // A filter with a preference of its own; value 0 under mask 0 matches any IPv4 packet. It
    // stands for what another program set up.
    ASSERT_EQ(m_namespaces
                  .exec("game", {"/usr/sbin/tc", "filter", "add", "dev", "vserver", "egress", "prio", "7", "protocol",
                                    "ip", "u32", "match", "u32", "0", "0", "flowid", "1:7"})
                  .exitCode,
        0);
    pid_t deadman = 0;
    // The kernel lists the children of one thread here, and the main thread has the process's id.
    // The first number is taken as the deadman; with no child the value stays 0 and the next check
    // fails.
    std::ifstream("/proc/" + std::to_string(child) + "/task/" + std::to_string(child) + "/children") >> deadman;
    ASSERT_GT(deadman, 0);
    // The deadman has to go first, otherwise it would remove the filters when the child dies and
    // leave nothing to sweep.
    killAndWait(deadman);
    killAndWait(child);
    ASSERT_NE(egressFilters().find("pref 49152"), std::string::npos) << "left behind: " << egressFilters();

    auto engine = FrameCaptureEngine::forThisProcess();
    ASSERT_EQ(engine->checkPrerequisites().status, CaptureEngine::Status::Ready);
    // Looked at before start() is called: checking the prerequisites is what sweeps.
    EXPECT_EQ(egressFilters().find("pref 49152"), std::string::npos) << "swept";
    // The space after the 7 keeps a longer number such as 70 from matching.
    EXPECT_NE(egressFilters().find("pref 7 "), std::string::npos) << "another program's filter stays";
    CaptureEngine::Opened opened = engine->start(gameUdp());
    ASSERT_TRUE(opened.handle) << testing::PrintToString(m_output.errors());
    const UniqueFd server = serverSocket(27015);
    const UniqueFd game = udpSocket(GameAddress, 40000);
    // A datagram that gets through shows that the new capture works after the sweep, beside the
    // filter that stayed.
    sendText(game, ServerAddress, 27015, "pass");
    EXPECT_EQ(receiveText(server), "pass");
}
