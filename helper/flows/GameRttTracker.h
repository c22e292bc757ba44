#pragma once

#include "report/TopServer.h"

#include <array>
#include <cstdint>

namespace sluicer {

// The game's round trip to its server, estimated from its own traffic: the
// recent small outbound payloads are remembered, and when the server sends
// one of them back (an echo) the time since it left is a sample. Only echoes
// of payloads in a series (same length, varying bytes, such as numbered
// pings) and of the application's UDP echo probe are timed, and a sample must
// agree with the previous one to count, except a probe's. A new flow also
// times its first answer.
//
// One per flow, used only under the flow's lock. Times in steady microseconds.
class GameRttTracker {
public:
    static constexpr std::size_t Slots = 32;
    static constexpr std::size_t MinPayload = 8;
    static constexpr std::size_t MaxPayload = 32;
    // An echo round trip older than this no longer describes the path.
    static constexpr std::uint64_t EchoFreshMicros = 30'000'000;

    void reset();
    void setNewFlow(bool isNew) { m_newFlow = isNew; }
    void onOutbound(const unsigned char* payload, std::size_t length, std::uint64_t now);
    void onInbound(const unsigned char* payload, std::size_t length, std::uint64_t now);

    std::int32_t echoRttMs() const { return m_echoRtt; }
    std::uint64_t echoRttTime() const { return m_echoRttTime; }
    std::int32_t firstResponseMs() const { return m_firstResponse; }
    std::int32_t lastRawSampleMs() const { return m_lastRawSample; }
    bool isVoice() const { return m_voice; }

    // What this flow offers for the game round trip at `now`: the echo round
    // trip while it is fresh, else the first response; -1 when neither.
    GameRttOffer offer(std::uint64_t now) const;

private:
    struct Slot {
        std::array<unsigned char, MaxPayload> payload{};
        std::uint8_t length = 0;
        bool repeated = false;
        bool series = false;
        bool answered = false;
        std::uint64_t sendTime = 0;
    };

    void onFirstInbound(std::uint64_t now);
    Slot* findEcho(const unsigned char* payload, std::size_t length, bool& isProbe);
    void onProbeEcho(std::uint64_t now);
    void takeSample(const Slot& slot, bool isProbe, std::uint64_t now);

    std::array<Slot, Slots> m_slots{};
    std::uint64_t m_stored = 0;
    std::uint64_t m_firstOutbound = 0;
    bool m_firstInboundSeen = false;
    std::int32_t m_echoRtt = -1;
    std::uint64_t m_echoRttTime = 0;
    std::int32_t m_lastRawSample = -1;
    std::int32_t m_firstResponse = -1;
    std::uint64_t m_probeTime = 0;
    bool m_voice = false;
    bool m_newFlow = true;
};

} // namespace sluicer
