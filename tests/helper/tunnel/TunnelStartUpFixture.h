/*
 * Runs the helper on a second thread while the test body plays its pipe client and watches its
 * output. A test adds its entry relays first, describes them as JSON and calls start, which
 * accepts the connection and sends the configuration; ready then waits for the run, and finish
 * collects its exit code. The tunnel is built inside the run, which owns it, and the fixture keeps
 * a bare pointer to send game datagrams through. Answers come back on another thread and are
 * gathered under a lock.
 */
#pragma once

// sluicer's run from the configuration to READY and on, with the real tunnel
// against the relay stand-in on loopback: the application's pipe played by
// the test, tickets from the stand-in mint, a capture engine that only waits
// for the stop unless a test feeds it.
#include "common/SystemClock.h"
#include "GameServerStandIn.h"
#include "RecordingOutput.h"
#include "RelayStandIn.h"
#include "report/StatusWord.h"
#include "run/HelperRun.h"
#include "RunFixtures.h"
#include "StandInCaptureEngine.h"
#include "tunnel/EncryptedRelayTunnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <functional>
#include <future>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace TunnelStartUp {

using namespace sluicer;
using namespace std::chrono_literals;

inline const std::string PipeHex = "0123456789abcdef0123456789abcdef";

// Tests the condition before the deadline, so it runs at least once even with a limit of zero. A
// timeout returns false and fails nothing by itself: the caller has to assert on it.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 8000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The real tunnel, with the answers it hands to the run's UDP flows also
// recorded here: this test sends straight into the tunnel, so no flow would
// take them.
class ObservedTunnel : public EncryptedRelayTunnel {
public:
    using EncryptedRelayTunnel::EncryptedRelayTunnel;
    // Called without a check for each answer, so it must be set before the first one can arrive.
    DataSink observer;

    void setDataSink(DataSink sink) override
    {
        // The observer runs before the run's own sink, so an answer is recorded even when no flow
        // takes it.
        EncryptedRelayTunnel::setDataSink([this, sink = std::move(sink)](std::uint32_t address, std::uint16_t port,
                                              const unsigned char* payload, std::size_t length, std::size_t arrival) {
            observer(address, port, payload, length, arrival);
            sink(address, port, payload, length, arrival);
        });
    }
};

// The relay is borrowed and must outlive this entry; null is allowed and is written as port 0. The
// lifetime is kept apart from the ticket's own, so a test can shorten what the configuration says
// without minting a different ticket.
struct RelayJson {
    std::int32_t serverId;
    std::string role;
    const RelayStandIn* relay;
    TicketMint::Issued issued;
    std::int64_t expiresInMs;
};

// Nothing is escaped, which holds while the texts are hex, base64 and plain role names. An empty
// list gives "[]".
inline std::string relaysJson(const std::vector<RelayJson>& relays)
{
    std::string text = "[";
    for (const RelayJson& r : relays) {
        // The opening bracket alone has size 1, so the comma is left out before the first relay.
        if (text.size() > 1)
            text += ",";
        text += "{\"serverId\":" + std::to_string(r.serverId) + ",\"role\":\"" + r.role + "\",\"host\":\"127.0.0.1\""
            + ",\"port\":" + std::to_string(r.relay ? r.relay->port() : 0) + ",\"sessionId\":\""
            + r.issued.sessionIdHex() + "\",\"ticket\":\"" + r.issued.ticketBase64() + "\",\"sessionKey\":\""
            + r.issued.keyHex() + "\",\"expiresInMs\":" + std::to_string(r.expiresInMs) + "}";
    }
    return text + "]";
}

class TunnelStartUpFixture : public RunFixtures::PreparedRun {
protected:
    TunnelStartUpFixture()
        : PreparedRun(PipeHex)
    {
        // Answers the checks of the host in advance, so the run does not depend on the account or
        // the socket layer of the test machine. The same waiting engine is handed out for any kind
        // asked for.
        m_services.isElevated = [] { return true; };
        m_services.socketLayerError = [] { return 0; };
        m_services.makeEngine = [](EngineKind) -> std::unique_ptr<CaptureEngine> {
            return std::make_unique<StandInCaptureEngine>();
        };
        // Called from within the run, with the fixture captured by pointer: the observer goes in
        // before the tunnel is handed over, so no answer can come ahead of it.
        m_services.makeTunnel = [this](RunFlag& flag, RunFiles& files, HelperOutput& out) -> std::unique_ptr<RelayTunnel> {
            auto tunnel = std::make_unique<ObservedTunnel>(flag, files, out, m_clock);
            tunnel->observer = [this](std::uint32_t, std::uint16_t, const unsigned char* payload, std::size_t length,
                                   std::size_t) {
                const std::lock_guard guard(m_answersLock);
                m_answers.emplace_back(reinterpret_cast<const char*>(payload), length);
            };
            // Ownership goes to the run with the return, so this pointer must not be used after
            // finish().
            m_tunnel = tunnel.get();
            return tunnel;
        };
    }

    ~TunnelStartUpFixture() override
    {
        if (m_client >= 0)
            ::close(m_client);
    }

    RelayJson exitRelay(std::int64_t expiresInMs = 600'000)
    {
        return {1, "exit", &m_exit, m_mint.issue(1, 8, 3600), expiresInMs};
    }

    // The index must be below the number of relays made by addEntries, as it is not checked. Ids
    // count from 10, clear of the exit's 1.
    RelayJson entryRelay(std::size_t index, std::int64_t expiresInMs = 600'000)
    {
        const auto id = static_cast<std::int32_t>(10 + index);
        return {id, "entry", m_entries[index].get(), m_mint.issue(static_cast<std::uint32_t>(id), 0, 3600), expiresInMs};
    }

    // Runs sluicer on its own thread and connects the pipe; the config goes first.
    void start(const std::vector<RelayJson>& relays)
    {
        // The async policy is needed: a deferred run would not begin until finish(), and the wait
        // for its connection below would time out.
        m_run = std::async(std::launch::async, [this] {
            HelperRun helper(m_options, m_services, m_runFlag, m_runFiles, m_output);
            return helper.execute();
        });
        // Waiting here first bounds the accept: a run that ends without connecting fails the test
        // after 5 s instead of hanging it. A failed assertion leaves this method but not the test
        // that called it.
        pollfd entry{m_listener, POLLIN, 0};
        ASSERT_GT(::poll(&entry, 1, 5000), 0);
        m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        sendLine("{\"type\":\"config\",\"maxPaths\":2,\"relays\":" + relaysJson(relays) + "}");
    }

    void sendLine(const std::string& line)
    {
        const std::string bytes = line + "\n";
        // The newline ends the message for the reader. MSG_NOSIGNAL turns a closed pipe into a
        // failed assertion where SIGPIPE would kill the whole test program, and a partial send
        // counts as a failure too.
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
        // Searches from the end, so the newest figures win; rfind at position 0 matches the word
        // at the start of a line and nowhere else.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->rfind("STAT ", 0) == 0)
                return *it;
        }
        return {};
    }

    std::string statValue(const std::string& key) const
    {
        const std::string line = lastStatLine();
        // The leading space keeps a key from matching the tail of a longer one. In "STAT a=1
        // bc=22", "bc" is found at 8 and its value starts at 8 + 2 + 2 = 12. With no space after
        // it, the length becomes huge and substr stops at the end of the line.
        const std::size_t at = line.find(" " + key + "=");
        if (at == std::string::npos)
            return {};
        const std::size_t start = at + key.size() + 2;
        return line.substr(start, line.find(' ', start) - start);
    }

    // The tunnel pointer is null until the run has built its tunnel, so wait for ready() first.
    void sendGame(const std::string& payload)
    {
        m_tunnel->tunnelSend(m_game.address(), m_game.port(), reinterpret_cast<const unsigned char*>(payload.data()),
            payload.size(), EncryptedRelayTunnel::AllPaths);
    }

    // Counts exact matches, so a result above 1 shows that a repeated answer got through.
    std::size_t answerCount(const std::string& answer)
    {
        const std::lock_guard guard(m_answersLock);
        return static_cast<std::size_t>(std::count(m_answers.begin(), m_answers.end(), answer));
    }

    // Blocks until the run ends and rethrows what it threw. The future is used up by this, so call
    // it once.
    int finish() { return m_run.get(); }
    std::string status() const { return TemporaryHome::readFile(m_statusPath); }
    void addEntries(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            m_entries.push_back(std::make_unique<RelayStandIn>(m_mint, RelayStandIn::Role::Entry));
    }

    int m_client = -1;
    HelperServices m_services;
    RunFlag m_runFlag;
    RunFiles m_runFiles;
    RecordingOutput m_output;
    SystemClock m_clock;
    EncryptedRelayTunnel* m_tunnel = nullptr;
    // Declared before the exit relay, whose initializer takes it; members are built in this order.
    TicketMint m_mint;
    RelayStandIn m_exit{m_mint, RelayStandIn::Role::Exit};
    // Held by pointer so that the relays stay where they are when the vector grows, since
    // RelayJson entries point to them.
    std::vector<std::unique_ptr<RelayStandIn>> m_entries;
    GameServerStandIn m_game;
    std::future<int> m_run;
    std::mutex m_answersLock;
    std::vector<std::string> m_answers;
};


} // namespace TunnelStartUp
