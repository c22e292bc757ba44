/*
 * Joins a parsed filter, a bound queue and a set of netfilter rules into one capture handle, and
 * translates their separate result codes into a single Status. open() binds the queue first
 * because the rules must name its number. Captured packets come out of receive() and go back to
 * the queue as verdicts by packet id, whereas send() bypasses the queue and uses the shared
 * injector.
 */
#include "divert/DivertHandle.h"

#include "divert/DivertRules.h"
#include "divert/PacketChecksums.h"

#include <cerrno>
#include <net/if.h>

namespace platform {

namespace {

// Failed leaves the switch and shares the final return, so a value outside the enumerators would
// also count as Failed.
DivertHandle::Status statusOf(DivertRules::Result result)
{
    switch (result) {
    case DivertRules::Result::Done:
        return DivertHandle::Status::Ready;
    case DivertRules::Result::ToolMissing:
    case DivertRules::Result::Unsupported:
        return DivertHandle::Status::Missing;
    case DivertRules::Result::Refused:
        return DivertHandle::Status::Blocked;
    case DivertRules::Result::Failed:
        break;
    }
    return DivertHandle::Status::Failed;
}

DivertHandle::Status statusOf(DivertQueue::Status status)
{
    switch (status) {
    case DivertQueue::Status::Ready:
        return DivertHandle::Status::Ready;
    case DivertQueue::Status::Missing:
        return DivertHandle::Status::Missing;
    case DivertQueue::Status::Refused:
        return DivertHandle::Status::Blocked;
    case DivertQueue::Status::Failed:
        break;
    }
    return DivertHandle::Status::Failed;
}

} // namespace

DivertHandle::Opened DivertHandle::open(std::string_view filter, const Options& options,
    std::shared_ptr<const PacketInjector> injector)
{
    Opened opened;
    const std::optional<DivertFilter> parsed = parseDivertFilter(filter);
    if (!parsed) {
        // The status is not set here because Opened starts out as Failed.
        opened.error = EINVAL;
        opened.what = "filter";
        return opened;
    }
    DivertQueue::Opened queue = DivertQueue::open(options.firstQueue, QueueAttempts);
    if (!queue.queue) {
        opened.status = statusOf(queue.status);
        opened.error = queue.error;
        opened.what = "nfnetlink_queue";
        return opened;
    }
    std::unique_ptr<DivertHandle> handle(new DivertHandle());
    handle->m_queue = std::move(queue.queue);
    handle->m_injector = std::move(injector);
    handle->m_chain = DivertRules::chainName(options.owner, options.handleNumber);
    // Gives 0 when there is no interface of that name; receive() then reports no packet as
    // loopback.
    handle->m_loopbackIndex = ::if_nametoindex("lo");
    const DivertRules::Result loaded
        = DivertRules::install(*parsed, handle->m_chain, handle->m_queue->number(), options.mark);
    if (loaded != DivertRules::Result::Done) {
        // A half-loaded table is never left behind.
        DivertRules::remove(handle->m_chain);
        opened.status = statusOf(loaded);
        // The rules report only a result and no errno, so a fitting one is chosen here.
        opened.error = loaded == DivertRules::Result::Refused ? EPERM : EIO;
        opened.what = "iptables";
        return opened;
    }
    handle->m_rulesLoaded = true;
    opened.handle = std::move(handle);
    opened.status = Status::Ready;
    return opened;
}

// Runs before the members are destroyed, so the rules stop feeding the queue before it is unbound.
// The queue's destructor relies on this order when it passes on what is left.
DivertHandle::~DivertHandle()
{
    close();
}

DivertQueue::Received DivertHandle::receive(std::span<unsigned char> buffer, std::size_t& length,
    DivertAddress& address, int stopFd)
{
    DivertQueue::PacketInfo info;
    const DivertQueue::Received received = m_queue->receive(buffer, length, info, stopFd);
    // The address is filled in only for a packet; on Closed or Error it keeps what the caller had
    // in it.
    if (received != DivertQueue::Received::Packet)
        return received;
    address.packetId = info.id;
    address.outbound = info.outbound;
    address.interfaceIndex = info.outbound ? info.outInterface : info.inInterface;
    address.subInterfaceIndex = 0;
    address.loopback = m_loopbackIndex != 0 && address.interfaceIndex == m_loopbackIndex;
    return received;
}

bool DivertHandle::passOn(const DivertAddress& address)
{
    return m_queue->accept(address.packetId);
}

bool DivertHandle::consume(const DivertAddress& address)
{
    return m_queue->drop(address.packetId);
}

int DivertHandle::send(std::span<unsigned char> packet, const DivertAddress& address) const
{
    if (!m_injector)
        return ENODEV;
    // Writes into the caller's buffer, and has to come before either injection path, as the
    // contents may have changed since capture.
    completeChecksums(packet);
    return address.outbound ? m_injector->sendOutbound(packet) : m_injector->sendInbound(packet);
}

void DivertHandle::shutdown()
{
    m_queue->shutdown();
}

void DivertHandle::close()
{
    // The flag makes a second call do nothing, so an explicit close() followed by the destructor
    // removes the chain once.
    if (m_rulesLoaded) {
        DivertRules::remove(m_chain);
        m_rulesLoaded = false;
    }
}

} // namespace platform
