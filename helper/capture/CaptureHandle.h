#pragma once

#include "capture/CaptureInfo.h"
#include "packet/IpPacket.h"

#include <cstddef>
#include <span>

namespace sluicer {

// One open capture of an engine: the packets its filter takes off the stack.
//
//   CaptureEngine::open -> receiving -> shutdown -> close
//
// One thread receives. Every packet it gets waits in the engine until it gets
// exactly one verdict here, passOn or consume; a packet that got neither holds
// up the capture, so every path gives one. Verdicts, inject and expectAnswers
// may come from any thread. shutdown() too: a blocked receive() returns
// Closed, and so does every later one. close() comes once the receiving
// thread has ended and nobody injects any more; it releases the capture (the
// layer's rules go), and the destructor does it when nobody did.
class CaptureHandle {
public:
    enum class Received { Packet, Closed, Error };

    virtual ~CaptureHandle() = default;

    // One packet into `buffer`, its length in `length`. Error is a failed
    // receive that the next one need not repeat.
    virtual Received receive(std::span<unsigned char> buffer, std::size_t& length, CaptureInfo& info) = 0;
    // The next receive() returns a packet at once: what the receiving thread
    // holds back to send together may wait for it. false when unsure.
    virtual bool hasReadyPacket() const { return false; }
    // The packet goes on unchanged, or it is gone; false when the layer
    // refused the verdict.
    virtual bool passOn(const CaptureInfo& info) = 0;
    virtual bool consume(const CaptureInfo& info) = 0;
    // Sends a new or rewritten packet in the direction `info` names (inbound:
    // to the local stack through the origin's way in), its checksums
    // completed in place. 0 or the errno.
    virtual int inject(std::span<unsigned char> packet, const CaptureInfo& info) = 0;
    // The flow or connection of this outbound packet, which never left on its
    // own, expects answers: told before the first one is injected, or a
    // stateful firewall takes it for an intruder.
    virtual void expectAnswers(const IpPacket& outbound) = 0;
    virtual void shutdown() = 0;
    virtual void close() = 0;
};

} // namespace sluicer
