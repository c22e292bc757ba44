#pragma once

#include "capture/DivertLayer.h"
#include "capture/SocketMark.h"
#include "divert/PacketInjector.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace sluicer {

// The divert layer of this system: netfilter rules and an NFQUEUE queue per
// handle, answers and rewritten packets injected through one PacketInjector
// (a marked raw socket and a TUN device) that all handles share and that
// lives as long as the layer.
//
// Packets carrying OwnTrafficMark are never captured.
class SystemDivertLayer : public DivertLayer {
public:
    static constexpr std::uint32_t Mark = OwnTrafficMark;
    // Queue numbers are tried upward from here; one bound by another process
    // is skipped.
    static constexpr std::uint16_t FirstQueue = 20000;

    explicit SystemDivertLayer(pid_t owner);

    CaptureEngine::Outcome checkPrerequisites() override;
    int sweep(const std::function<bool(pid_t)>& isStale) override;
    Opened open(std::string_view filter, unsigned handleNumber) override;

private:
    CaptureEngine::Outcome openInjector();

    pid_t m_owner;
    std::mutex m_lock; // the injector is made once, by the first open
    std::shared_ptr<const platform::PacketInjector> m_injector;
};

} // namespace sluicer
