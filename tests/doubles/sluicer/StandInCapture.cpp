/*
 * Plays one capture: receive hands out fed datagrams or waits for a stop, while the other calls
 * write to the shared record. Stops come from this capture, from the whole engine through the
 * record, or from a readable descriptor.
 */
#include "StandInCapture.h"

#include <arpa/inet.h>
#include <chrono>
#include <poll.h>

namespace {

// How long a waiting receive sleeps before it looks at the fed datagrams and
// the stops again; a descriptor that becomes readable ends the wait at once.
constexpr int IdleWaitMillis = 20;

bool anyReadable(const std::vector<int>& descriptors)
{
    std::vector<pollfd> wait;
    for (const int fd : descriptors)
        wait.push_back({fd, POLLIN, 0});
    // With no descriptors this is a plain sleep of the same length, which keeps the receive loop
    // from spinning.
    return ::poll(wait.data(), wait.size(), IdleWaitMillis) > 0;
}

} // namespace

StandInCapture::StandInCapture(std::shared_ptr<CaptureRecord> record, std::size_t index, bool takesFed)
    : m_record(std::move(record))
    , m_index(index)
    , m_takesFed(takesFed)
{
}

StandInCapture::~StandInCapture()
{
    close();
}

bool StandInCapture::isStopped() const
{
    return m_stopped.load() || m_record->isShutDown();
}

sluicer::CaptureHandle::Received StandInCapture::receive(std::span<unsigned char> buffer, std::size_t& length,
    sluicer::CaptureInfo& info)
{
    length = 0;
    for (;;) {
        // A stop is checked first, so datagrams still fed after it stay in the record. A readable
        // descriptor is looked at only when there is nothing to take.
        if (m_takesFed && !isStopped() && m_record->takeFed(buffer, length, info))
            return Received::Packet;
        if (isStopped() || anyReadable(m_record->stopDescriptors()))
            return Received::Closed;
    }
}

bool StandInCapture::passOn(const sluicer::CaptureInfo& info)
{
    m_record->notePassed(info.packetId);
    return true;
}

bool StandInCapture::consume(const sluicer::CaptureInfo& info)
{
    m_record->noteConsumed(info.packetId);
    return true;
}

int StandInCapture::inject(std::span<unsigned char> packet, const sluicer::CaptureInfo& info)
{
    return m_record->noteInjected(packet, info);
}

void StandInCapture::expectAnswers(const sluicer::IpPacket& outbound)
{
    m_record->noteExpected(outbound.protocol, ntohs(outbound.sourcePortRaw()));
}

void StandInCapture::shutdown()
{
    // Wakes nobody: a waiting receive sees the flag after its current poll, within about 20 ms.
    m_stopped.store(true);
}

void StandInCapture::close()
{
    // The destructor closes too, so an explicit close before it is recorded once.
    if (m_closed)
        return;
    m_closed = true;
    m_record->noteClosed(m_index);
}
