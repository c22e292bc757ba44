#pragma once

#include "base/UniqueFd.h"
#include "base/WakeEvent.h"
#include "capture/CaptureEngine.h"
#include "capture/DivertLayer.h"
#include "divert/ConnectionTracking.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace sluicer {

// The capture engine on the divert layer ("windivert"): the game's outbound
// UDP is taken off the stack by the layer's rules, handed to the main thread
// one packet at a time, and must be passed on or consumed. The TCP handle
// does the same for the TCP redirect's own thread.
//
// Before its first handle opens, the engine sweeps the rules that an earlier
// sluicer left behind: those of a process that no longer runs, that runs
// another program now, or that had our own pid (a reused pid is never us:
// this process has loaded no rules yet).
//
// The main thread receives; shutdown() is safe from any thread and from a
// signal handler (it only writes the stop eventfds), and ends a blocked
// receive at once. close() and closeTcp() come after their receiving thread
// has ended.
class DivertCaptureEngine : public CaptureEngine {
public:
    static constexpr std::string_view ProgramName = "sluicer";
    static constexpr unsigned UdpHandle = 0;
    static constexpr unsigned TcpHandle = 1;

    using NameOf = std::function<std::string(pid_t)>;

    // `nameOf` names a process's program (empty when it has gone); the system
    // engine uses the shared executable-name routine.
    DivertCaptureEngine(std::unique_ptr<DivertLayer> layer, pid_t self, NameOf nameOf);
    ~DivertCaptureEngine() override;

    static std::unique_ptr<DivertCaptureEngine> forThisProcess();

    // Whether the rules of `owner` are left over from a process that is gone.
    static bool isStaleOwner(pid_t owner, pid_t self, const NameOf& nameOf);

    EngineKind kind() const override { return EngineKind::Divert; }
    unsigned long version() const override { return 0; }
    Outcome checkPrerequisites() override;
    Outcome openUdpCapture(const std::string& filter) override;
    Received receive(std::span<unsigned char> buffer, std::size_t& length, CaptureInfo& info) override;
    bool passOn(const CaptureInfo& info) override;
    bool consume(const CaptureInfo& info) override;
    int inject(std::span<unsigned char> packet, const CaptureInfo& info) override;
    void expectAnswers(std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
        std::uint16_t remotePort) override;
    void expectTcpAnswers(std::uint32_t localAddress, std::uint16_t localPort, std::uint32_t remoteAddress,
        std::uint16_t remotePort) override;
    Outcome openTcpCapture(const std::string& filter) override;
    Received receiveTcp(std::span<unsigned char> buffer, std::size_t& length, CaptureInfo& info) override;
    void shutdownTcp() override;
    void closeTcp() override;
    void stopWhenReadable(int fd) override;
    void shutdown() override;
    void close() override;

    // Handles removed by the sweep at the first open; -1 when the rules could
    // not be read.
    int sweptHandles() const { return m_swept; }

private:
    void sweepOnce();
    Outcome openPort(const std::string& filter, unsigned handleNumber, std::unique_ptr<DivertLayer::Port>& port);
    Received receiveOn(DivertLayer::Port* port, int stopFd, const std::atomic<bool>& stopped,
        std::span<unsigned char> buffer, std::size_t& length, CaptureInfo& info, CaptureHandle handle);
    void makeStopSets();
    DivertLayer::Port* portFor(const CaptureInfo& info) const;

    std::unique_ptr<DivertLayer> m_layer;
    pid_t m_self;
    NameOf m_nameOf;
    platform::WakeEvent m_stop;
    std::atomic<bool> m_stopped{false};
    bool m_sweepDone = false;
    int m_swept = 0;
    std::unique_ptr<DivertLayer::Port> m_udp;
    // The TCP handle has a stop of its own: the redirect can end while the
    // UDP capture goes on. shutdown() sets both.
    platform::WakeEvent m_tcpStop;
    std::atomic<bool> m_tcpStopped{false};
    std::unique_ptr<DivertLayer::Port> m_tcp;
    // What ends each handle's receive, as one descriptor the layer can poll:
    // an epoll set of the handle's own stop and whatever stopWhenReadable
    // adds. Without epoll, the handle's own stop alone.
    platform::UniqueFd m_udpStops;
    platform::UniqueFd m_tcpStops;
    // The system's connection tracking; absent on a scripted layer, or when
    // ctnetlink cannot be opened (then only a stateful firewall drops answers).
    std::unique_ptr<platform::ConnectionTracking> m_tracking;
};

} // namespace sluicer
