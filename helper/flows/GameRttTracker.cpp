/*
 * Estimates round trips by matching inbound payloads against a ring of remembered outbound ones.
 * onOutbound fills the ring; onInbound handles the first answer, looks for the slot a payload
 * echoes, and passes a match to the voice check and the sampler. offer then picks from the stored
 * results without changing them. Nothing here locks, so calls on one tracker must not overlap.
 */
#include "flows/GameRttTracker.h"

#include <algorithm>

namespace sluicer {

namespace {

constexpr std::uint64_t FirstResponseLimit = 3'000'000;
constexpr std::uint64_t EchoLimit = 5'000'000;
constexpr std::uint64_t VoiceProbeMin = 2'000'000;
constexpr std::uint64_t VoiceProbeMax = 12'000'000;
constexpr std::size_t ProbeLength = 8;
constexpr std::int32_t SmallSampleMs = 60;
constexpr std::int32_t SmallTolerance = 15;
constexpr unsigned char ProbeRequest[] = {0x13, 0x37, 0xCA, 0xFE};
constexpr unsigned char ProbeReply[] = {0x13, 0x37, 0xF0, 0x0D};

bool startsWith(const unsigned char* bytes, const unsigned char (&prefix)[4])
{
    return std::equal(prefix, prefix + 4, bytes);
}

std::int32_t roundedMs(std::uint64_t micros)
{
    return static_cast<std::int32_t>((micros + 500) / 1000);
}

} // namespace

void GameRttTracker::reset()
{
    *this = GameRttTracker{};
}

void GameRttTracker::onOutbound(const unsigned char* payload, std::size_t length, std::uint64_t now)
{
    // Zero marks "nothing sent yet", so a clock reading of 0 is stored as 1.
    if (m_firstOutbound == 0)
        m_firstOutbound = now == 0 ? 1 : now;
    if (length < MinPayload || length > MaxPayload)
        return;
    bool sameLengthOtherBytes = false;
    for (Slot& slot : m_slots) {
        if (slot.length != length)
            continue;
        // Identical bytes sent again leave it unclear which send an echo answers. The slot is
        // marked repeated, which bars it from sampling, and the ring does not advance.
        if (std::equal(payload, payload + length, slot.payload.begin())) {
            slot.repeated = true;
            slot.sendTime = now;
            return;
        }
        sameLengthOtherBytes = true;
    }
    // Two different payloads of 16 bytes make a series: the earlier slot is marked here, the new
    // one when it is stored.
    if (sameLengthOtherBytes) {
        for (Slot& slot : m_slots) {
            if (slot.length == length)
                slot.series = true;
        }
    }
    // Overwrites the oldest entry once the ring is full: the 33rd stored payload lands in slot 0.
    Slot& slot = m_slots[m_stored++ % Slots];
    std::copy(payload, payload + length, slot.payload.begin());
    slot.length = static_cast<std::uint8_t>(length);
    slot.repeated = false;
    slot.series = sameLengthOtherBytes;
    slot.answered = false;
    slot.sendTime = now;
}

void GameRttTracker::onInbound(const unsigned char* payload, std::size_t length, std::uint64_t now)
{
    if (!m_firstInboundSeen)
        onFirstInbound(now);
    if (length < MinPayload || length > MaxPayload)
        return;
    bool isProbe = false;
    Slot* slot = findEcho(payload, length, isProbe);
    if (!slot)
        return;
    if (isProbe)
        onProbeEcho(now);
    if (!slot->repeated && (isProbe || slot->series))
        takeSample(*slot, isProbe, now);
    // Set even when no sample was taken; findEcho skips answered slots, so a duplicate echo is not
    // timed again.
    slot->answered = true;
}

GameRttOffer GameRttTracker::offer(std::uint64_t now) const
{
    const bool echoFresh = m_echoRtt >= 0 && (now < m_echoRttTime || now - m_echoRttTime < EchoFreshMicros);
    if (echoFresh)
        return {m_echoRtt, true};
    return {m_firstResponse, false};
}

void GameRttTracker::onFirstInbound(std::uint64_t now)
{
    m_firstInboundSeen = true;
    const std::uint64_t t = m_firstOutbound;
    // The added 500 matches the rounding, so the result stays below the limit: at most 2,999 ms.
    if (m_newFlow && t != 0 && now >= t && now - t + 500 < FirstResponseLimit)
        m_firstResponse = roundedMs(now - t);
}

GameRttTracker::Slot* GameRttTracker::findEcho(const unsigned char* payload, std::size_t length, bool& isProbe)
{
    const bool probeReply = length == ProbeLength && startsWith(payload, ProbeReply);
    for (Slot& slot : m_slots) {
        // Unused slots have length 0 and cannot match, since onInbound rejects anything shorter
        // than MinPayload.
        if (slot.length != length || slot.answered)
            continue;
        if (probeReply && startsWith(slot.payload.data(), ProbeRequest)
            && std::equal(payload + 4, payload + ProbeLength, slot.payload.begin() + 4)) {
            isProbe = true;
            return &slot;
        }
        if (std::equal(payload, payload + length, slot.payload.begin()))
            return &slot;
    }
    return nullptr;
}

void GameRttTracker::onProbeEcho(std::uint64_t now)
{
    const std::uint64_t p = m_probeTime;
    // Two probe echoes 2 to 12 seconds apart, bounds included, mark the flow as voice until reset.
    if (p != 0 && p < now && now - p >= VoiceProbeMin && now - p <= VoiceProbeMax)
        m_voice = true;
    m_probeTime = now == 0 ? 1 : now;
}

void GameRttTracker::takeSample(const Slot& slot, bool isProbe, std::uint64_t now)
{
    const std::uint64_t s = slot.sendTime;
    if (now < s || now - s + 500 >= EchoLimit)
        return;
    const std::int32_t sample = roundedMs(now - s);
    const std::int32_t last = m_lastRawSample;
    // After 100 ms the tolerance is 25, accepting 75 to 125; at 60 ms or less it is 15.
    const std::int32_t tolerance = last <= SmallSampleMs ? SmallTolerance : last / 4;
    if (isProbe || (last >= 0 && sample >= last - tolerance && sample <= last + tolerance)) {
        m_echoRtt = sample;
        m_echoRttTime = now;
    }
    // Kept even when rejected, so a lasting change is accepted on its second sample: after 40, a
    // 200 is refused, then 205 passes.
    m_lastRawSample = sample;
}

} // namespace sluicer
