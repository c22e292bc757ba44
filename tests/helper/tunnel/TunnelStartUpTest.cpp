// sluicer's run from the configuration to READY and on, with the real tunnel
// against the relay stand-in on loopback: the application's pipe played by
// the test, tickets from the stand-in mint, a capture engine that only waits.
#include "EncryptedRelayTunnel.h"
#include "GameServerStandIn.h"
#include "HelperRun.h"
#include "RecordingOutput.h"
#include "RelayStandIn.h"
#include "StatusWord.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

using namespace sluicer;
using namespace std::chrono_literals;

namespace {

const std::string PipeHex = "0123456789abcdef0123456789abcdef";

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 8000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Opens as asked and then only waits for the stop, as a capture with no game
// traffic would.
class WaitingCaptureEngine : public CaptureEngine {
public:
    explicit WaitingCaptureEngine(RunFlag& runFlag)
        : m_runFlag(runFlag)
    {
    }
    EngineKind kind() const override { return EngineKind::Divert; }
    unsigned long version() const override { return 0; }
    Outcome checkPrerequisites() override { return {}; }
    Outcome openUdpCapture(const std::string&) override { return {}; }
    Received receive(std::span<unsigned char>, std::size_t& length, CaptureInfo&) override
    {
        length = 0;
        while (m_runFlag.isRunning() && !m_shutDown) {
            pollfd wake{m_runFlag.wakeFd(), POLLIN, 0};
            ::poll(&wake, 1, 50);
        }
        return Received::Closed;
    }
    void shutdown() override { m_shutDown = true; }
    void close() override { }

private:
    RunFlag& m_runFlag;
    std::atomic<bool> m_shutDown{false};
};

// The real tunnel, with the answers it hands to the run's UDP flows also
// recorded here: this test sends straight into the tunnel, so no flow would
// take them.
class ObservedTunnel : public EncryptedRelayTunnel {
public:
    using EncryptedRelayTunnel::EncryptedRelayTunnel;
    DataSink observer;

    void setDataSink(DataSink sink) override
    {
        EncryptedRelayTunnel::setDataSink([this, sink = std::move(sink)](std::uint32_t address, std::uint16_t port,
                                              const unsigned char* payload, std::size_t length, std::size_t arrival) {
            observer(address, port, payload, length, arrival);
            sink(address, port, payload, length, arrival);
        });
    }
};

struct RelayJson {
    std::int32_t serverId;
    std::string role;
    const RelayStandIn* relay;
    TicketMint::Issued issued;
    std::int64_t expiresInMs;
};

std::string relaysJson(const std::vector<RelayJson>& relays)
{
    std::string text = "[";
    for (const RelayJson& r : relays) {
        if (text.size() > 1)
            text += ",";
        text += "{\"serverId\":" + std::to_string(r.serverId) + ",\"role\":\"" + r.role + "\",\"host\":\"127.0.0.1\""
            + ",\"port\":" + std::to_string(r.relay ? r.relay->port() : 0) + ",\"sessionId\":\""
            + r.issued.sessionIdHex() + "\",\"ticket\":\"" + r.issued.ticketBase64() + "\",\"sessionKey\":\""
            + r.issued.keyHex() + "\",\"expiresInMs\":" + std::to_string(r.expiresInMs) + "}";
    }
    return text + "]";
}

class TunnelStartUpTest : public testing::Test {
protected:
    TunnelStartUpTest()
    {
        m_statusPath = m_home.makeRunFile("quorvel-helper-1.status", "STARTING");
        m_statsPath = m_home.makeRunFile("quorvel-helper-1.stats", "");
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = m_home.runFolder() + "/quorvel-" + PipeHex;
        std::memcpy(address.sun_path, path.c_str(), path.size());
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 1), 0);

        m_options.programPath = "sluicer";
        m_options.pipeName = "\\\\.\\pipe\\quorvel-" + PipeHex;
        m_options.udpRangesText = "27015-27030";
        m_options.statusFile = m_statusPath;
        m_options.statsFile = m_statsPath;
        m_options.parentPid = ::getpid();

        m_services.accountOf = [this](uid_t) { return std::optional(m_home.account()); };
        m_services.isElevated = [] { return true; };
        m_services.socketLayerError = [] { return 0; };
        m_services.makeEngine = [this](EngineKind) -> std::unique_ptr<CaptureEngine> {
            return std::make_unique<WaitingCaptureEngine>(m_runFlag);
        };
        m_services.makeTunnel = [this](RunFlag& flag, RunFiles& files, HelperOutput& out) -> std::unique_ptr<RelayTunnel> {
            auto tunnel = std::make_unique<ObservedTunnel>(flag, files, out, m_clock);
            tunnel->observer = [this](std::uint32_t, std::uint16_t, const unsigned char* payload, std::size_t length,
                                   std::size_t) {
                const std::lock_guard guard(m_answersLock);
                m_answers.emplace_back(reinterpret_cast<const char*>(payload), length);
            };
            m_tunnel = tunnel.get();
            return tunnel;
        };
    }

    ~TunnelStartUpTest() override
    {
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_listener);
    }

    RelayJson exitRelay(std::int64_t expiresInMs = 600'000)
    {
        return {1, "exit", &m_exit, m_mint.issue(1, 8, 3600), expiresInMs};
    }

    RelayJson entryRelay(std::size_t index, std::int64_t expiresInMs = 600'000)
    {
        const auto id = static_cast<std::int32_t>(10 + index);
        return {id, "entry", m_entries[index].get(), m_mint.issue(static_cast<std::uint32_t>(id), 0, 3600), expiresInMs};
    }

    // Runs sluicer on its own thread and connects the pipe; the config goes first.
    void start(const std::vector<RelayJson>& relays)
    {
        m_run = std::async(std::launch::async, [this] {
            HelperRun helper(m_options, m_services, m_runFlag, m_runFiles, m_output);
            return helper.execute();
        });
        pollfd entry{m_listener, POLLIN, 0};
        ASSERT_GT(::poll(&entry, 1, 5000), 0);
        m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        sendLine("{\"type\":\"config\",\"maxPaths\":2,\"relays\":" + relaysJson(relays) + "}");
    }

    void sendLine(const std::string& line)
    {
        const std::string bytes = line + "\n";
        ASSERT_EQ(::send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    bool ready()
    {
        return eventually([this] { return hasOutput("READY"); });
    }

    bool hasOutput(const std::string& line) const
    {
        const std::vector<std::string> lines = m_output.output();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::string lastStatLine() const
    {
        const std::vector<std::string> lines = m_output.output();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->rfind("STAT ", 0) == 0)
                return *it;
        }
        return {};
    }

    std::string statValue(const std::string& key) const
    {
        const std::string line = lastStatLine();
        const std::size_t at = line.find(" " + key + "=");
        if (at == std::string::npos)
            return {};
        const std::size_t start = at + key.size() + 2;
        return line.substr(start, line.find(' ', start) - start);
    }

    void sendGame(const std::string& payload)
    {
        m_tunnel->tunnelSend(m_game.address(), m_game.port(), reinterpret_cast<const unsigned char*>(payload.data()),
            payload.size(), EncryptedRelayTunnel::AllPaths);
    }

    std::size_t answerCount(const std::string& answer)
    {
        const std::lock_guard guard(m_answersLock);
        return static_cast<std::size_t>(std::count(m_answers.begin(), m_answers.end(), answer));
    }

    int finish() { return m_run.get(); }
    std::string status() const { return TemporaryHome::readFile(m_statusPath); }
    void addEntries(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            m_entries.push_back(std::make_unique<RelayStandIn>(m_mint, RelayStandIn::Role::Entry));
    }

    TemporaryHome m_home;
    std::string m_statusPath;
    std::string m_statsPath;
    int m_listener = -1;
    int m_client = -1;
    HelperOptions m_options;
    HelperServices m_services;
    RunFlag m_runFlag;
    RunFiles m_runFiles;
    RecordingOutput m_output;
    SystemTunnelClock m_clock;
    EncryptedRelayTunnel* m_tunnel = nullptr;
    TicketMint m_mint;
    RelayStandIn m_exit{m_mint, RelayStandIn::Role::Exit};
    std::vector<std::unique_ptr<RelayStandIn>> m_entries;
    GameServerStandIn m_game;
    std::future<int> m_run;
    std::mutex m_answersLock;
    std::vector<std::string> m_answers;
};

} // namespace

TEST_F(TunnelStartUpTest, ExitAndTwoEntriesReachReadyCarryTrafficAndReportIt)
{
    addEntries(2);
    start({exitRelay(), entryRelay(0), entryRelay(1)});
    ASSERT_TRUE(ready()) << testing::PrintToString(m_output.errors());
    EXPECT_EQ(status(), "READY");
    ASSERT_TRUE(eventually([this] { return m_tunnel->path(1).isAcknowledged() && m_tunnel->path(2).isAcknowledged(); }));
    // The exit relay answers by every way it has heard the session on; the
    // first payload teaches it the two entry relays.
    sendGame("warm-up");
    ASSERT_TRUE(eventually([this] { return m_exit.seen().duplicates == 2; }));
    const std::vector<std::string> payloads = {"first", "second", "third"};
    for (const std::string& payload : payloads)
        sendGame(payload);
    for (const std::string& payload : payloads) {
        ASSERT_TRUE(eventually([&] { return m_game.received()[payload] == 1; })) << payload;
        ASSERT_TRUE(eventually([&] { return answerCount("echo:" + payload) == 1; })) << payload;
    }
    // Each later answer arrives by all three ways; the StatLine counts each
    // first arrival once and the other two copies as repeats.
    ASSERT_TRUE(eventually([this] {
        const std::string paths = statValue("paths");
        unsigned firsts = 0, repeats = 0;
        for (std::size_t at = 0; at < paths.size();) {
            const std::size_t comma = std::min(paths.find(',', at), paths.size());
            const std::string item = paths.substr(at, comma - at);
            firsts += static_cast<unsigned>(std::stoul(item.substr(0, item.find('/'))));
            repeats += static_cast<unsigned>(std::stoul(item.substr(item.find('/') + 1)));
            at = comma + 1;
        }
        return firsts == 4 && repeats >= 6;
    })) << lastStatLine();
    EXPECT_EQ(statValue("rejected"), "0");
    EXPECT_EQ(statValue("qos"), "on");
    EXPECT_EQ(statValue("engine"), "windivert");
    EXPECT_EQ(m_exit.seen().helloTos, 0xB8);
    EXPECT_TRUE(RunFiles::isWholeStatLine(TemporaryHome::readFile(m_statsPath)));
    TemporaryHome::writeFile(m_statusPath, "STOP");
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(status(), "STOPPED");
    EXPECT_TRUE(eventually([this] { return m_exit.sessionCount() == 0; }));
}

TEST_F(TunnelStartUpTest, ARefusedExitEndsWithTicketExpired)
{
    m_exit.setRefusing(true);
    start({exitRelay()});
    EXPECT_EQ(finish(), 3);
    EXPECT_EQ(status(), "ERR_TICKET_EXPIRED");
    const std::vector<std::string> errors = m_output.errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "ERR_TICKET_EXPIRED"), 1);
    EXPECT_FALSE(hasOutput("READY"));
}

TEST_F(TunnelStartUpTest, AnExpiredExitEndsTheRunAfterReady)
{
    start({exitRelay(1500)});
    ASSERT_TRUE(ready());
    EXPECT_EQ(finish(), 3);
    EXPECT_EQ(status(), "ERR_TICKET_EXPIRED");
}

TEST_F(TunnelStartUpTest, ARenewalKeepsTheRunAndRevivesADeadEntry)
{
    addEntries(1);
    RelayJson exit = exitRelay(2500);
    RelayJson entry = entryRelay(0, 1000);
    start({exit, entry});
    ASSERT_TRUE(ready());
    ASSERT_TRUE(eventually([this] { return m_tunnel->path(1).isDead(); }));
    const int wrappedWhileDead = m_entries[0]->seen().wrapped;
    exit.issued = m_mint.issue(1, 8, 3600, exit.issued.sessionId);
    exit.expiresInMs = 600'000;
    entry.issued = m_mint.issue(11, 0, 3600, entry.issued.sessionId);
    entry.expiresInMs = 600'000;
    sendLine("{\"type\":\"renew\",\"relays\":" + relaysJson({exit, entry}) + "}");
    ASSERT_TRUE(eventually([this] { return !m_tunnel->path(1).isDead() && m_tunnel->path(1).isAcknowledged(); }));
    std::this_thread::sleep_for(1500ms); // past the first exit expiry
    EXPECT_FALSE(m_runFlag.isFatal());
    EXPECT_TRUE(m_runFlag.isRunning());
    sendGame("after renewal");
    ASSERT_TRUE(eventually([&] { return m_entries[0]->seen().wrapped > wrappedWhileDead; }));
    ASSERT_TRUE(eventually([&] { return answerCount("echo:after renewal") == 1; }));
    TemporaryHome::writeFile(m_statusPath, "STOP");
    EXPECT_EQ(finish(), 0);
}
