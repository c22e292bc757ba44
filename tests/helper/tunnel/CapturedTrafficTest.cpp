// The game's datagrams from capture to server and back, in process: sluicer's
// run with an engine stand-in the test feeds, the real UDP flows and the real
// encrypted tunnel, the relay stand-ins and two UDP echo servers on loopback.
//
// The game's servers have remote addresses (the flows leave loopback alone);
// the relay reaches them as the loopback echo servers, the way a NAT between
// the exit relay and the server would.
#include "GameDatagrams.h"
#include "packet/IpPacket.h"
#include "TunnelStartUpFixture.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <set>
#include <tuple>

using namespace TunnelStartUp;
using GameDatagrams::Bytes;

namespace {

constexpr const char* Game = "10.1.0.5";
constexpr std::uint16_t GamePort = 40000;
constexpr std::uint32_t GameInterface = 7;

// Hands on what the test feeds, one packet a receive, and keeps the verdicts
// and the injected answers. Receives from the run's main thread, injections
// from the relay receive thread, reads from the test: all under one lock.
class FedCaptureEngine : public CaptureEngine {
public:
    struct Injected {
        Bytes packet;
        bool outbound;
        std::uint32_t interfaceIndex;
    };

    explicit FedCaptureEngine(RunFlag& runFlag)
        : m_runFlag(runFlag)
    {
    }

    EngineKind kind() const override { return EngineKind::Divert; }
    unsigned long version() const override { return 0; }
    Outcome checkPrerequisites() override { return {}; }
    Outcome openUdpCapture(const std::string&) override { return {}; }

    void feed(Bytes packet)
    {
        const std::lock_guard guard(m_lock);
        m_queue.push_back(std::move(packet));
        m_changed.notify_all();
    }

    Received receive(std::span<unsigned char> buffer, std::size_t& length, CaptureInfo& info) override
    {
        std::unique_lock lock(m_lock);
        while (m_queue.empty()) {
            if (m_shutDown || !m_runFlag.isRunning())
                return Received::Closed;
            m_changed.wait_for(lock, 20ms);
        }
        const Bytes packet = std::move(m_queue.front());
        m_queue.pop_front();
        std::copy(packet.begin(), packet.end(), buffer.begin());
        length = packet.size();
        info.outbound = true;
        info.packetId = ++m_lastId;
        info.interfaceIndex = GameInterface;
        info.origin.interfaceIndex = GameInterface;
        return Received::Packet;
    }

    bool passOn(const CaptureInfo& info) override
    {
        const std::lock_guard guard(m_lock);
        m_passed.push_back(info.packetId);
        return true;
    }

    bool consume(const CaptureInfo& info) override
    {
        const std::lock_guard guard(m_lock);
        m_consumed.push_back(info.packetId);
        return true;
    }

    int inject(std::span<unsigned char> packet, const CaptureInfo& info) override
    {
        const std::lock_guard guard(m_lock);
        m_injected.push_back({Bytes(packet.begin(), packet.end()), info.outbound, info.interfaceIndex});
        return 0;
    }

    void shutdown() override
    {
        const std::lock_guard guard(m_lock);
        m_shutDown = true;
        m_changed.notify_all();
    }

    void close() override { }

    std::vector<Injected> injected() const
    {
        const std::lock_guard guard(m_lock);
        return m_injected;
    }
    std::vector<std::uint32_t> consumed() const
    {
        const std::lock_guard guard(m_lock);
        return m_consumed;
    }
    std::vector<std::uint32_t> passed() const
    {
        const std::lock_guard guard(m_lock);
        return m_passed;
    }

private:
    RunFlag& m_runFlag;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Bytes> m_queue;
    std::uint32_t m_lastId = 0;
    bool m_shutDown = false;
    std::vector<std::uint32_t> m_passed;
    std::vector<std::uint32_t> m_consumed;
    std::vector<Injected> m_injected;
};

// A game server as the game knows it, and the echo server that plays it.
struct ServerRoute {
    const char* address;
    std::uint16_t port;
    const GameServerStandIn* echo;
};

// The run's tunnel with the NAT between the exit relay and the servers: what
// the flows send to a server's remote address goes to its echo server, and
// the echo server's answers come back under the remote address.
class NattedTunnel : public RelayTunnel {
public:
    NattedTunnel(std::unique_ptr<RelayTunnel> tunnel, std::vector<ServerRoute> routes)
        : m_tunnel(std::move(tunnel))
        , m_routes(std::move(routes))
    {
    }

    void setDataSink(DataSink sink) override
    {
        m_tunnel->setDataSink([this, sink = std::move(sink)](std::uint32_t address, std::uint16_t port,
                                  const unsigned char* payload, std::size_t length, std::size_t arrival) {
            for (const ServerRoute& route : m_routes) {
                if (route.echo->address() == address && route.echo->port() == port)
                    sink(GameDatagrams::ip(route.address), route.port, payload, length, arrival);
            }
        });
    }

    void sendGameDatagram(std::uint32_t address, std::uint16_t port, const unsigned char* payload,
        std::size_t length) override
    {
        for (const ServerRoute& route : m_routes) {
            if (GameDatagrams::ip(route.address) == address && route.port == port)
                m_tunnel->sendGameDatagram(route.echo->address(), route.echo->port(), payload, length);
        }
    }

    bool openPaths(RelayPlan plan) override { return m_tunnel->openPaths(std::move(plan)); }
    void startThreads() override { m_tunnel->startThreads(); }
    void greetAll() override { m_tunnel->greetAll(); }
    bool exitPathEstablished() override { return m_tunnel->exitPathEstablished(); }
    void renew(const SessionRenewal& renewal) override { m_tunnel->renew(renewal); }
    void stopThreads() override { m_tunnel->stopThreads(); }
    void close() override { m_tunnel->close(); }
    void addStatistics(StatFields& fields) const override { m_tunnel->addStatistics(fields); }

private:
    std::unique_ptr<RelayTunnel> m_tunnel;
    std::vector<ServerRoute> m_routes;
};

struct Datagram {
    std::uint16_t gamePort;
    const ServerRoute* server;
    std::string payload;
};

class CapturedTrafficTest : public TunnelStartUpFixture, public testing::WithParamInterface<std::size_t> {
protected:
    CapturedTrafficTest()
    {
        m_routes = {{"198.18.0.10", 27015, &m_game}, {"198.18.0.20", 27016, &m_otherGame}};
        m_services.makeEngine = [this](EngineKind) -> std::unique_ptr<CaptureEngine> {
            auto engine = std::make_unique<FedCaptureEngine>(m_runFlag);
            m_engine = engine.get();
            return engine;
        };
        m_services.makeTunnel = [this, observed = m_services.makeTunnel](RunFlag& flag, RunFiles& files,
                                    HelperOutput& out) -> std::unique_ptr<RelayTunnel> {
            return std::make_unique<NattedTunnel>(observed(flag, files, out), m_routes);
        };
    }

    // A run a failed assertion left behind ends before the echo server it uses.
    ~CapturedTrafficTest() override
    {
        if (m_run.valid()) {
            TemporaryHome::writeFile(m_statusPath, "STOP");
            m_run.wait();
        }
    }

    // Up to READY with every entry path acknowledged.
    void startWithEntries(std::size_t entries)
    {
        addEntries(entries);
        std::vector<RelayJson> relays = {exitRelay()};
        for (std::size_t i = 0; i < entries; ++i)
            relays.push_back(entryRelay(i));
        start(relays);
        ASSERT_TRUE(ready()) << testing::PrintToString(m_output.errors());
        ASSERT_TRUE(eventually([&] {
            for (std::size_t path = 1; path <= entries; ++path) {
                if (!m_tunnel->path(path).isAcknowledged())
                    return false;
            }
            return true;
        }));
    }

    // Fed a few at a time, each batch let through to its servers before the
    // next, so that no loopback buffer overflows and a loss means a fault.
    void feedInBatches(const std::vector<Datagram>& datagrams)
    {
        constexpr std::size_t Batch = 10;
        for (std::size_t first = 0; first < datagrams.size(); first += Batch) {
            const std::size_t end = std::min(first + Batch, datagrams.size());
            for (std::size_t i = first; i < end; ++i) {
                const Datagram& d = datagrams[i];
                m_engine->feed(GameDatagrams::udpPacket(Game, d.gamePort, d.server->address, d.server->port,
                    Bytes(d.payload.begin(), d.payload.end())));
            }
            ASSERT_TRUE(eventually([&] {
                for (std::size_t i = first; i < end; ++i) {
                    if (datagrams[i].server->echo->received()[datagrams[i].payload] == 0)
                        return false;
                }
                return true;
            })) << "batch from " << first;
        }
    }

    GameServerStandIn m_otherGame;
    std::vector<ServerRoute> m_routes;
    FedCaptureEngine* m_engine = nullptr;
};

std::string addressText(std::uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// What an injected answer says: to which game port, from which server, what.
using AnswerKey = std::tuple<std::uint16_t, std::string, std::uint16_t, std::string>;

} // namespace

TEST_P(CapturedTrafficTest, EveryDatagramReachesItsServerOnceAndEveryAnswerIsInjectedBackToTheGame)
{
    startWithEntries(GetParam());
    ASSERT_FALSE(HasFatalFailure());

    // A hundred datagrams or more make the top server; the other's few do not.
    std::vector<Datagram> datagrams;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < 110; ++i)
        datagrams.push_back({GamePort, &m_routes[0], "top-" + std::to_string(i) + std::string(i % 37, 'x')});
    for (std::size_t i = 0; i < 7; ++i)
        datagrams.push_back({GamePort + 1, &m_routes[1], "other-" + std::to_string(i)});
    for (const Datagram& d : datagrams)
        bytes += d.payload.size();
    feedInBatches(datagrams);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(eventually([&] { return m_engine->injected().size() >= datagrams.size(); }))
        << m_engine->injected().size() << " of " << datagrams.size() << " answers injected";

    std::map<AnswerKey, int> expected;
    for (const Datagram& d : datagrams)
        expected[{d.gamePort, d.server->address, d.server->port, "echo:" + d.payload}] = 1;
    std::map<AnswerKey, int> answered;
    for (const FedCaptureEngine::Injected& injected : m_engine->injected()) {
        sluicer::IpPacket parsed;
        ASSERT_TRUE(sluicer::parseIpPacket(injected.packet.data(), injected.packet.size(), parsed));
        ASSERT_NE(parsed.udp, nullptr);
        EXPECT_FALSE(injected.outbound);
        EXPECT_EQ(injected.interfaceIndex, GameInterface);
        EXPECT_EQ(parsed.destination, GameDatagrams::ip(Game));
        ++answered[{ntohs(parsed.destinationPortRaw()), addressText(parsed.source), ntohs(parsed.sourcePortRaw()),
            std::string(reinterpret_cast<const char*>(parsed.payload), parsed.payloadLength)}];
    }
    EXPECT_EQ(answered, expected);
    const std::vector<std::uint32_t> consumed = m_engine->consumed();
    EXPECT_EQ(consumed.size(), datagrams.size());
    EXPECT_EQ(std::set<std::uint32_t>(consumed.begin(), consumed.end()).size(), datagrams.size());
    EXPECT_TRUE(m_engine->passed().empty());

    ASSERT_TRUE(eventually([&] {
        return statValue("packets") == std::to_string(datagrams.size()) && statValue("bytes") == std::to_string(bytes)
            && statValue("flows") == "2" && statValue("server") == "198.18.0.10:27015";
    })) << lastStatLine();
    EXPECT_EQ(statValue("rejected"), "0");
    // Copies by other paths, however late, never reach a server or the game twice.
    EXPECT_EQ(m_engine->injected().size(), datagrams.size());
    TemporaryHome::writeFile(m_statusPath, "STOP");
    EXPECT_EQ(finish(), 0);
    for (const Datagram& d : datagrams)
        EXPECT_EQ(d.server->echo->received()[d.payload], 1) << d.payload;
    EXPECT_EQ(m_game.received().size() + m_otherGame.received().size(), datagrams.size());
}

INSTANTIATE_TEST_SUITE_P(Paths, CapturedTrafficTest, testing::Values(std::size_t{0}, std::size_t{2}),
    [](const testing::TestParamInfo<std::size_t>& entries) {
        return entries.param == 0 ? std::string("ExitOnly") : "ExitAndTwoEntries";
    });
