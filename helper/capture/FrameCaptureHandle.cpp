/*
 * Relays the verdicts and injections of packet handlers to the frame engine for as long as the
 * capture is open. m_engine doubles as the open flag: close() nulls it, after which verdicts
 * answer false, injections ENODEV and receive() Closed.
 */
#include "capture/FrameCaptureHandle.h"

#include "capture/FrameCaptureEngine.h"

#include <cerrno>
#include <poll.h>

namespace sluicer {

FrameCaptureHandle::FrameCaptureHandle(FrameCaptureEngine& engine, const StopSignal& engineStop)
    : m_engine(&engine)
    , m_engineStop(engineStop)
{
    // receive() polls m_stop alone, so the engine's stop has to be chained in here to wake it.
    m_stop.alsoOn(engineStop.fd());
}

FrameCaptureHandle::~FrameCaptureHandle()
{
    close();
}

CaptureHandle::Received FrameCaptureHandle::receive(std::span<unsigned char>, std::size_t& length, CaptureInfo&)
{
    length = 0;
    while (m_engine && !m_stop.isGiven() && !m_engineStop.isGiven()) {
        pollfd wait{m_stop.fd(), POLLIN, 0};
        // An interrupted poll leaves revents at 0, so the loop checks both flags again before
        // waiting on.
        if (::poll(&wait, 1, -1) < 0 && errno != EINTR)
            break;
        if ((wait.revents & POLLIN) != 0)
            break;
    }
    return Received::Closed;
}

bool FrameCaptureHandle::passOn(const CaptureInfo& info)
{
    if (!m_engine)
        return false;
    m_engine->passOnCurrent(info);
    return true;
}

bool FrameCaptureHandle::consume(const CaptureInfo&)
{
    return m_engine != nullptr;
}

int FrameCaptureHandle::inject(std::span<unsigned char> packet, const CaptureInfo& info)
{
    if (!m_engine)
        return ENODEV;
    recalcChecksums(packet.data(), packet.size());
    return m_engine->ndisSendFrame(packet, info.origin, info.outbound);
}

void FrameCaptureHandle::shutdown()
{
    m_stop.give();
}

void FrameCaptureHandle::close()
{
    if (!m_engine)
        return;
    FrameCaptureEngine* engine = m_engine;
    // Cleared before ndisStop(), so that a second close(), such as the destructor's, returns at
    // once.
    m_engine = nullptr;
    m_stop.give();
    engine->ndisStop();
}

} // namespace sluicer
