/*
 * Holds what a test and a packet capture double share: the queue of packets fed in, and a log of
 * what was then done with them. takeFed() hands out packets in feeding order under a running id,
 * by which the logs of passed and consumed packets refer to them. All methods take the same lock
 * and the getters return copies, so both sides can work on different threads.
 */
#include "CaptureRecord.h"

#include <algorithm>

void CaptureRecord::feed(Bytes packet, std::uint32_t interfaceIndex)
{
    const std::lock_guard guard(m_lock);
    m_fed.push_back({std::move(packet), interfaceIndex});
}

void CaptureRecord::failInjections(int error)
{
    // The value stays in force for all later injections until it is set again.
    const std::lock_guard guard(m_lock);
    m_injectError = error;
}

void CaptureRecord::clearPassed()
{
    const std::lock_guard guard(m_lock);
    m_passed.clear();
}

std::vector<std::uint32_t> CaptureRecord::passed() const
{
    const std::lock_guard guard(m_lock);
    return m_passed;
}

std::vector<std::uint32_t> CaptureRecord::consumed() const
{
    const std::lock_guard guard(m_lock);
    return m_consumed;
}

std::vector<CaptureRecord::Injected> CaptureRecord::injected() const
{
    const std::lock_guard guard(m_lock);
    return m_injected;
}

std::vector<std::uint16_t> CaptureRecord::expectedAnswers(unsigned char protocol) const
{
    const std::lock_guard guard(m_lock);
    std::vector<std::uint16_t> ports;
    for (const Expected& expected : m_expected) {
        if (expected.protocol == protocol)
            ports.push_back(expected.localPort);
    }
    return ports;
}

std::vector<CaptureRecord::Capture> CaptureRecord::captures() const
{
    const std::lock_guard guard(m_lock);
    return m_captures;
}

std::size_t CaptureRecord::noteOpened(const std::string& filter)
{
    const std::lock_guard guard(m_lock);
    m_captures.push_back({filter, true});
    // The index serves as the handle for noteClosed(). It stays valid because closing only marks
    // an entry and none is removed; at() throws for an unknown one.
    return m_captures.size() - 1;
}

void CaptureRecord::noteClosed(std::size_t capture)
{
    const std::lock_guard guard(m_lock);
    m_captures.at(capture).isOpen = false;
}

void CaptureRecord::alsoStopOn(int fd)
{
    const std::lock_guard guard(m_lock);
    m_stopDescriptors.push_back(fd);
}

std::vector<int> CaptureRecord::stopDescriptors() const
{
    const std::lock_guard guard(m_lock);
    return m_stopDescriptors;
}

void CaptureRecord::shutDown()
{
    const std::lock_guard guard(m_lock);
    m_shutDown = true;
}

bool CaptureRecord::isShutDown() const
{
    const std::lock_guard guard(m_lock);
    return m_shutDown;
}

bool CaptureRecord::takeFed(std::span<unsigned char> buffer, std::size_t& length, sluicer::CaptureInfo& info)
{
    const std::lock_guard guard(m_lock);
    // Does not wait: on an empty queue it returns at once and leaves length and info untouched.
    if (m_fed.empty())
        return false;
    Fed fed = std::move(m_fed.front());
    m_fed.pop_front();
    // A packet longer than the buffer is cut, and its rest is lost because it has already left the
    // queue.
    length = std::min(fed.packet.size(), buffer.size());
    std::copy_n(fed.packet.begin(), length, buffer.begin());
    info = {};
    info.outbound = true;
    info.packetId = ++m_lastPacketId;
    info.interfaceIndex = fed.interfaceIndex;
    info.origin.interfaceIndex = fed.interfaceIndex;
    return true;
}

void CaptureRecord::notePassed(std::uint32_t packetId)
{
    const std::lock_guard guard(m_lock);
    m_passed.push_back(packetId);
}

void CaptureRecord::noteConsumed(std::uint32_t packetId)
{
    const std::lock_guard guard(m_lock);
    m_consumed.push_back(packetId);
}

int CaptureRecord::noteInjected(std::span<const unsigned char> packet, const sluicer::CaptureInfo& info)
{
    const std::lock_guard guard(m_lock);
    // The packet is logged even when an error is going to be returned.
    m_injected.push_back({Bytes(packet.begin(), packet.end()), info});
    return m_injectError;
}

void CaptureRecord::noteExpected(unsigned char protocol, std::uint16_t localPort)
{
    const std::lock_guard guard(m_lock);
    m_expected.push_back({protocol, localPort});
}
