#pragma once

#include "capture/CaptureInfo.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// What the stand-in engine's captures were given and did: the game's
// datagrams the test fed in, the verdicts, the injected packets, the answers
// expected and the captures opened. The engine, its captures and the test
// share it; the test reads it while the run goes on and after it ended. Every
// member takes the one lock.
class CaptureRecord {
public:
    using Bytes = std::vector<unsigned char>;

    struct Injected {
        Bytes packet;
        sluicer::CaptureInfo info;
    };

    // One capture the engine gave out, in the order they were opened.
    struct Capture {
        std::string filter;
        bool isOpen = true;
    };

    // --- The test's side.

    // A game datagram for the UDP capture to hand on, outbound on `interfaceIndex`.
    void feed(Bytes packet, std::uint32_t interfaceIndex);
    // Every later injection fails with `error`; 0 lets them succeed again.
    void failInjections(int error);
    void clearPassed();

    std::vector<std::uint32_t> passed() const;
    std::vector<std::uint32_t> consumed() const;
    std::vector<Injected> injected() const;
    // Local ports (host order) of the flows or connections of `protocol`
    // (IpPacket::Udp, IpPacket::Tcp) whose answers were expected, in order.
    std::vector<std::uint16_t> expectedAnswers(unsigned char protocol) const;
    std::vector<Capture> captures() const;

    // --- The engine's and its captures' side.

    std::size_t noteOpened(const std::string& filter);
    void noteClosed(std::size_t capture);
    void alsoStopOn(int fd);
    std::vector<int> stopDescriptors() const;
    void shutDown();
    bool isShutDown() const;
    // The oldest fed datagram, if any, with its record.
    bool takeFed(std::span<unsigned char> buffer, std::size_t& length, sluicer::CaptureInfo& info);
    void notePassed(std::uint32_t packetId);
    void noteConsumed(std::uint32_t packetId);
    // The error the injection gets.
    int noteInjected(std::span<const unsigned char> packet, const sluicer::CaptureInfo& info);
    void noteExpected(unsigned char protocol, std::uint16_t localPort);

private:
    struct Fed {
        Bytes packet;
        std::uint32_t interfaceIndex;
    };
    struct Expected {
        unsigned char protocol;
        std::uint16_t localPort;
    };

    mutable std::mutex m_lock;
    std::deque<Fed> m_fed;
    std::uint32_t m_lastPacketId = 0;
    int m_injectError = 0;
    bool m_shutDown = false;
    std::vector<int> m_stopDescriptors;
    std::vector<std::uint32_t> m_passed;
    std::vector<std::uint32_t> m_consumed;
    std::vector<Injected> m_injected;
    std::vector<Expected> m_expected;
    std::vector<Capture> m_captures;
};
