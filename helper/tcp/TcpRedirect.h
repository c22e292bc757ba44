#pragma once

#include "capture/CaptureEngine.h"
#include "capture/PortRange.h"
#include "common/Clock.h"
#include "packet/IpPacket.h"
#include "process/ProcessMatcher.h"
#include "processes/PortOwners.h"
#include "processes/TcpConnections.h"
#include "report/HelperOutput.h"
#include "report/StatLine.h"
#include "elevated/FirewallRules.h"
#include "tcp/QueryServer.h"
#include "tcp/TcpForwarder.h"
#include "tcp/TcpNatTables.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sluicer {

// Sends the game's new TCP connections to the TCP ranges into the
// application's local proxy instead of the server, by rewriting packets:
//
//   game  a:g -> server s:p    becomes  127.0.0.1:g -> 127.0.0.1:proxy
//   proxy 127.0.0.1:proxy -> 127.0.0.1:g  becomes  s:p -> a:g (to the game)
//
// and tells the proxy, through the query server, where each connection was
// going. With an engine that delivers to the forwarder, the game's packets go
// up to the stack as the server's, to the forwarder on the engine's injection
// device, which relays each connection to the proxy:
//
//   game  a:g -> server s:p    becomes  s:g -> a:forwarder (up to the stack)
//   forwarder a:forwarder -> s:g  becomes  s:p -> a:g (to the game)
// Connections that were open when the redirect started stay direct,
// or are reset on request so that the game reconnects through the proxy.
//
// One thread of its own reads the TCP capture it opens and handles every
// packet; the query server has its thread; the stats thread reads the
// counters and expires the tables. The tables' lock is never held while
// injecting, sending or asking about a port's owner.
//
//   off --start()--> armed --stop()--> off
class TcpRedirect {
public:
    static constexpr std::size_t CaptureBufferSize = 65575;

    struct Settings {
        std::vector<PortRange> ranges;
        std::uint16_t proxyPort = 51821;
        std::uint16_t queryPort = 51822;
        bool resetExisting = false;
        std::uint32_t exitAddress = 0; // network order
    };

    // The system, replaceable in tests.
    struct System {
        // Every local TCP port in use (connections and listeners).
        std::function<std::optional<platform::PortOwnerMap>()> loadTcpPorts;
        std::function<platform::TcpConnectionTable(const std::vector<std::uint32_t>&)> loadConnections;
        std::function<int(const platform::TcpConnection&)> destroyConnection;
        QueryServer::PeerCheck isQueryPeer;
        std::string executablePath; // whose inbound rule the forwarder wants
    };
    // Queries answered for the application, process `parentPid`, only.
    static System realSystem(std::uint32_t parentPid);

    // The tables' idle times are on the clock's steady time, never the wall's.
    TcpRedirect(CaptureEngine& engine, ProcessMatcher& matcher, HelperOutput& output, const Clock& clock,
        Settings settings, System system);
    ~TcpRedirect();
    TcpRedirect(const TcpRedirect&) = delete;
    TcpRedirect& operator=(const TcpRedirect&) = delete;

    // Arms the redirect: the TCP handle, the query server, the receiving
    // thread, then the resets of existing connections. With an engine that
    // delivers to the forwarder: the query server, the firewall rule and the
    // forwarder on the engine's injection device; the engine hands the
    // packets on and the run resets existing connections. false, with its
    // line written, when the handle, the query server or the forwarder could
    // not be had.
    bool start();
    void stop();

    // Every packet of the TCP handle gets exactly one verdict here.
    void handleTcpPacket(unsigned char* packet, std::size_t length, const CaptureInfo& info);
    // A packet of an engine's own reader, with the capture of its verdict.
    void handleTcpPacket(CaptureHandle& capture, unsigned char* packet, std::size_t length, const CaptureInfo& info);
    // The forwarder's port; 0 without one.
    std::uint16_t forwarderPort() const { return m_forwarderPort; }
    void resetExistingConnections();

    void addStatistics(StatFields& fields);
    void expire();

    std::uint16_t queryPort() const { return m_queryServer.port(); }
    const TcpNatTables& tables() const { return m_tables; }

private:
    bool startForwarder();
    void receiveLoop();
    bool isAnswer(const IpPacket& ip, const CaptureInfo& info) const;
    void handleAnswer(CaptureHandle& capture, unsigned char* packet, const IpPacket& ip, const CaptureInfo& info);
    void handleGamePacket(CaptureHandle& capture, unsigned char* packet, const IpPacket& ip, const CaptureInfo& info);
    void redirect(CaptureHandle& capture, unsigned char* packet, const IpPacket& ip, const CaptureInfo& info);
    // Whether a packet from a port with no entry goes on to be redirected;
    // when not, it has had its verdict.
    bool admitNewPort(CaptureHandle& capture, unsigned char* packet, const IpPacket& ip, const CaptureInfo& info,
        std::uint16_t gamePort, std::uint8_t flags);
    void resetGameConnection(CaptureHandle& capture, unsigned char* packet, const IpPacket& ip, const CaptureInfo& info,
        std::uint16_t port);
    void injectCounted(CaptureHandle& capture, std::span<unsigned char> packet, const CaptureInfo& to,
        std::string_view failureLine);

    CaptureEngine& m_engine;
    std::unique_ptr<CaptureHandle> m_capture; // while armed
    ProcessMatcher& m_matcher;
    HelperOutput& m_output;
    const Clock& m_clock;
    Settings m_settings;
    System m_system;
    TcpNatTables m_tables;
    QueryServer m_queryServer;
    platform::FirewallRules m_firewall;
    std::unique_ptr<TcpForwarder> m_forwarder; // on an engine that delivers to it
    // Its port, set before the engine's reader starts: the packet path reads
    // this, never the forwarder, which the stop may end while packets still come.
    std::uint16_t m_forwarderPort = 0;
    std::thread m_receiver;
    bool m_armed = false;
    std::atomic<std::uint64_t> m_packets{0};
    std::atomic<std::uint32_t> m_lastResetCode{0};
};

} // namespace sluicer
