/*
 * Answers a frame layer's calls from a script and writes down what was asked in a shared log.
 * Frames a test holds for an adapter wait in that adapter's queue until readPackets takes them or
 * flush drops them, and the adapter's eventfd tells a waiting reader that they are there. One
 * mutex guards the script, queues, events and records; one condition variable wakes the test when
 * a call or a sent frame is added.
 */
#include "ScriptedFrameLayer.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Bounds a wait whose condition is not met, so the test fails instead of hanging.
constexpr auto LongestWait = 5s;

void drainEvent(int fd)
{
    // One read sets the counter back to zero however many frames were signalled. The descriptor is
    // non-blocking, so draining an unsignalled event returns at once.
    eventfd_t value = 0;
    (void)::eventfd_read(fd, &value);
}

} // namespace

FrameLayerLog::FrameLayerLog(Script scripted)
    : script(std::move(scripted))
{
}

std::string FrameLayerLog::name(std::uint64_t adapter)
{
    return adapter == sluicer::FrameLayer::InjectionDevice ? "inj" : std::to_string(adapter);
}

void FrameLayerLog::note(const std::string& call)
{
    // The caller must hold the lock; taking it here would deadlock, since the layer's methods call
    // this with it held.
    callList.push_back(call);
    changed.notify_all();
}

void FrameLayerLog::hold(std::uint64_t adapter, const Frame& frame)
{
    const std::lock_guard guard(lock);
    held[adapter].push_back(frame);
    // Without an open event the frame just waits in the queue; openPacketEvent signals it later.
    if (const auto event = events.find(adapter); event != events.end())
        (void)::eventfd_write(event->second.get(), 1);
}

std::vector<FrameLayerLog::Sent> FrameLayerLog::awaitSends(std::size_t count)
{
    std::unique_lock guard(lock);
    // The wait releases the lock so that send() can add frames. On a timeout the shorter list is
    // returned, so the caller still has to check its size.
    changed.wait_for(guard, LongestWait, [&] { return sent.size() >= count; });
    return sent;
}

std::vector<FrameLayerLog::Sent> FrameLayerLog::sends()
{
    const std::lock_guard guard(lock);
    return sent;
}

std::vector<std::string> FrameLayerLog::calls()
{
    const std::lock_guard guard(lock);
    return callList;
}

std::vector<sluicer::FrameLayer::FilterRow> FrameLayerLog::table()
{
    const std::lock_guard guard(lock);
    return loaded;
}

bool FrameLayerLog::awaitCall(const std::string& call)
{
    std::unique_lock guard(lock);
    // The whole list is searched, so a call made before the wait began counts at once. The text
    // must match in full: "load 2" does not match "load 20".
    return changed.wait_for(guard, LongestWait,
        [&] { return std::find(callList.begin(), callList.end(), call) != callList.end(); });
}

ScriptedFrameLayer::ScriptedFrameLayer(std::shared_ptr<FrameLayerLog> log)
    : m_log(std::move(log))
{
}

sluicer::CaptureEngine::Outcome ScriptedFrameLayer::open(const std::function<bool(pid_t)>&)
{
    const std::lock_guard guard(m_log->lock);
    m_log->note("open");
    return m_log->script.opening;
}

std::string ScriptedFrameLayer::injectionDeviceName() const
{
    const std::lock_guard guard(m_log->lock);
    return m_log->script.injectionDevice;
}

int ScriptedFrameLayer::adapters(std::vector<Adapter>& list)
{
    const std::lock_guard guard(m_log->lock);
    m_log->note("adapters");
    // The call is noted even when refused, and the caller's list stays untouched.
    if (m_log->script.adaptersError != 0)
        return m_log->script.adaptersError;
    list = m_log->script.adapters;
    return 0;
}

int ScriptedFrameLayer::loadFilterTable(std::span<const FilterRow> rows)
{
    const std::lock_guard guard(m_log->lock);
    m_log->note("load " + std::to_string(rows.size()));
    // A refused load leaves the table loaded before in place.
    if (m_log->script.tableError != 0)
        return m_log->script.tableError;
    m_log->loaded.assign(rows.begin(), rows.end());
    return 0;
}

void ScriptedFrameLayer::resetFilterTable()
{
    const std::lock_guard guard(m_log->lock);
    m_log->note("reset");
    m_log->loaded.clear();
}

int ScriptedFrameLayer::openPacketEvent(std::uint64_t adapter, int& error)
{
    const std::lock_guard guard(m_log->lock);
    m_log->note("event " + FrameLayerLog::name(adapter));
    if (m_log->script.refusedEvents.contains(adapter)) {
        error = EBUSY;
        return -1;
    }
    platform::UniqueFd event(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    // Frames held before the event existed have signalled nothing, so the new event starts out
    // readable for them.
    if (!m_log->held[adapter].empty())
        (void)::eventfd_write(event.get(), 1);
    // Read before the move, which empties the local owner. The log keeps the ownership; the caller
    // only borrows the descriptor until closePacketEvent.
    const int fd = event.get();
    m_log->events[adapter] = std::move(event);
    return fd;
}

void ScriptedFrameLayer::closePacketEvent(std::uint64_t adapter)
{
    const std::lock_guard guard(m_log->lock);
    m_log->note("close-event " + FrameLayerLog::name(adapter));
    m_log->events.erase(adapter);
}

int ScriptedFrameLayer::setAdapterMode(std::uint64_t adapter, Mode mode)
{
    const std::lock_guard guard(m_log->lock);
    m_log->note("mode " + FrameLayerLog::name(adapter) + " " + std::to_string(static_cast<unsigned>(mode)));
    // Only holding back can be refused; the other mode succeeds even for an adapter listed in
    // refusedModes.
    return mode == Mode::HoldBackOutgoing && m_log->script.refusedModes.contains(adapter) ? EPERM : 0;
}

// A failing adapter stays readable, as a broken device does.
int ScriptedFrameLayer::readPackets(std::uint64_t adapter, std::span<Frame> frames, std::size_t& filled)
{
    const std::lock_guard guard(m_log->lock);
    filled = 0;
    if (m_log->script.failingReads.contains(adapter)) {
        m_log->note("read-failed " + FrameLayerLog::name(adapter));
        return EIO;
    }
    std::deque<Frame>& queue = m_log->held[adapter];
    // Takes the oldest frames first, up to the room given: five waiting and room for three leaves
    // two for the next read.
    while (filled < frames.size() && !queue.empty()) {
        frames[filled++] = queue.front();
        queue.pop_front();
    }
    // The event is drained only once the queue is empty, so a partial read leaves it readable and
    // the reader comes back for the rest.
    if (queue.empty())
        if (const auto event = m_log->events.find(adapter); event != m_log->events.end())
            drainEvent(event->second.get());
    return 0;
}

int ScriptedFrameLayer::send(bool toAdapter, std::uint64_t adapter, const Frame& frame)
{
    const std::lock_guard guard(m_log->lock);
    // Copies only the used length of the frame's buffer, so a test compares exactly the bytes
    // sent.
    FrameLayerLog::Sent sent{toAdapter, adapter, frame.flags, frame.vlanTag,
        std::vector<unsigned char>(frame.bytes.begin(), frame.bytes.begin() + frame.length)};
    // Sends go to their own list and not among the call words, so awaitCall can't wait for one.
    m_log->sent.push_back(std::move(sent));
    m_log->changed.notify_all();
    return 0;
}

int ScriptedFrameLayer::sendToAdapter(std::uint64_t adapter, const Frame& frame)
{
    return send(true, adapter, frame);
}

int ScriptedFrameLayer::sendToStack(std::uint64_t adapter, const Frame& frame)
{
    return send(false, adapter, frame);
}

void ScriptedFrameLayer::flush(std::uint64_t adapter)
{
    const std::lock_guard guard(m_log->lock);
    m_log->note("flush " + FrameLayerLog::name(adapter));
    m_log->held[adapter].clear();
}
