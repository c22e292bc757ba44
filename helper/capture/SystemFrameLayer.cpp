/*
 * Holds back outgoing frames by putting tc filters on each adapter that redirect them into a TAP
 * of its own, from which they are read. The calls build on each other: open() makes the netlink
 * socket, sender and injection TAP, loadFilterTable() compiles the table, openPacketEvent() makes
 * an adapter's TAP, and setAdapterMode() then installs the filters that point to it. m_adapters
 * records what was added to each adapter, so that the same can be taken away again. The deadman is
 * given the matching undo requests and stays armed while filters may be in place.
 */
#include "capture/SystemFrameLayer.h"

#include "elevated/CaptureLayers.h"
#include "frame/FrameAdapters.h"
#include "frame/VlanTags.h"
#include "packet/IpPacket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <set>

namespace sluicer {

namespace {

constexpr std::size_t MacSize = 6;
// Room for a full frame with its tag still inline, as it is read from a TAP or sent to an adapter.
constexpr std::size_t TaggedFrameBytes = FrameLayer::MaxFrameBytes + platform::VlanTags::TagSize;
// Each filter takes one priority counted up from FirstPriority, so this bounds both the table and
// the span of priorities that a sweep regards as ours.
constexpr std::size_t MostFilters = 0x3FFF;

CaptureEngine::Outcome outcomeOf(const std::string& what, int error)
{
    if (error == EPERM || error == EACCES)
        return {CaptureEngine::Status::Blocked, what, error};
    if (error == ENOENT || error == ENODEV)
        return {CaptureEngine::Status::Missing, what, error};
    return {CaptureEngine::Status::Failed, what, error};
}

platform::FrameRule ruleOf(const FrameLayer::FilterRow& row)
{
    platform::FrameRule rule;
    rule.redirect = row.action == FrameLayer::Action::Redirect;
    rule.destination = row.destination;
    rule.protocol = row.protocol;
    if (row.sourcePorts)
        rule.sourcePorts = platform::FramePorts{row.sourcePorts->first, row.sourcePorts->last};
    if (row.destinationPorts)
        rule.destinationPorts = platform::FramePorts{row.destinationPorts->first, row.destinationPorts->last};
    return rule;
}

// Priority is the first test of ownership in a sweep; the owner mark then tells whose run a filter
// belongs to.
bool isOurPriority(std::uint16_t priority)
{
    return priority >= SystemFrameLayer::FirstPriority && priority <= SystemFrameLayer::FirstPriority + MostFilters;
}

// The dead run most likely added the qdisc; one that still holds any filter,
// on either hook, is someone's and stays.
void removeBareClsact(int netlink, unsigned adapter)
{
    using namespace platform::TcMessages;
    std::vector<ListedFilter> egress;
    std::vector<ListedFilter> ingress;
    // A listing that fails counts like one that found filters: the qdisc stays when its emptiness
    // is not certain.
    if (listFilters(netlink, adapter, egress, Hook::Egress) != 0 || !egress.empty()
        || listFilters(netlink, adapter, ingress, Hook::Ingress) != 0 || !ingress.empty())
        return;
    Message message = deleteClsact(adapter);
    (void)talk(netlink, message);
}

// Filters removed from one adapter: all of ours, once one names a gone owner.
int sweepAdapter(int netlink, unsigned adapter, const std::function<bool(pid_t)>& isStale)
{
    using namespace platform::TcMessages;
    std::vector<ListedFilter> filters;
    if (listFilters(netlink, adapter, filters) != 0)
        return 0;
    // A filter in our range without an owner mark does not make the adapter stale by itself, but
    // it goes with the rest once another one does.
    const bool stale = std::any_of(filters.begin(), filters.end(), [&](const ListedFilter& filter) {
        return isOurPriority(filter.priority) && filter.owner && isStale(static_cast<pid_t>(filter.owner->pid));
    });
    if (!stale)
        return 0;
    // A set, because listed filters may share a priority and the delete request names only adapter
    // and priority: one request for each is enough.
    std::set<std::uint16_t> priorities;
    for (const ListedFilter& filter : filters) {
        if (isOurPriority(filter.priority))
            priorities.insert(filter.priority);
    }
    int removed = 0;
    for (const std::uint16_t priority : priorities) {
        Message message = deleteFilter(adapter, priority);
        // The count is of priorities deleted; a refused request is not counted and does not end
        // the sweep.
        if (talk(netlink, message) == 0)
            ++removed;
    }
    removeBareClsact(netlink, adapter);
    return removed;
}

} // namespace

SystemFrameLayer::SystemFrameLayer(pid_t owner)
    : m_owner(owner)
{
    m_ownerMark.pid = static_cast<std::uint32_t>(owner);
}

// Filters go first, while their TAPs still exist, then the TAPs. The deadman stands down last, so
// it is on duty until the removals have been requested.
SystemFrameLayer::~SystemFrameLayer()
{
    for (auto& [adapter, filtered] : m_adapters)
        removeFilters(static_cast<unsigned>(adapter), filtered);
    m_adapters.clear();
    m_deadman.standDown();
}

CaptureEngine::Outcome SystemFrameLayer::open(const std::function<bool(pid_t)>& isStale)
{
    const platform::LayerCheck check = platform::frameLayerCheck();
    if (!check.present)
        return outcomeOf(check.missing, check.error);
    // m_injection is the last thing open() sets and so marks a completed open. A repeated call
    // changes nothing; after a failure the next call starts from the beginning.
    if (m_injection)
        return {};
    m_netlink.reset(platform::TcMessages::openSocket());
    if (!m_netlink.isValid())
        return outcomeOf("netlink", errno);
    // Runs before this layer has added filters of its own. Its result is ignored: leftovers that
    // cannot be swept do not prevent the open.
    sweepLeftovers(isStale);
    if (const int error = m_sender.open(); error != 0)
        return outcomeOf("AF_PACKET", error);
    in_addr address{};
    ::inet_pton(AF_INET, InjectionAddress, &address);
    platform::FrameTap::Opened opened
        = platform::FrameTap::open(injectionDeviceName(), platform::FrameTap::Kind::Injection, address.s_addr);
    if (!opened.tap)
        return outcomeOf(opened.what, opened.error);
    m_injection = std::move(opened.tap);
    return {};
}

// Uses a socket of its own instead of m_netlink, so it does not depend on open(). Answers -1 when
// the socket or the adapter list fails, which sets that apart from 0, nothing removed.
int SystemFrameLayer::sweepLeftovers(const std::function<bool(pid_t)>& isStale)
{
    const platform::UniqueFd netlink(platform::TcMessages::openSocket());
    std::vector<platform::FrameAdapter> adapters;
    if (!netlink.isValid() || platform::listFrameAdapters(DevicePrefix, adapters) != 0)
        return -1;
    int removed = 0;
    for (const platform::FrameAdapter& adapter : adapters)
        removed += sweepAdapter(netlink.get(), adapter.index, isStale);
    return removed;
}

std::string SystemFrameLayer::injectionDeviceName() const
{
    // Owner 4321 gives the prefix followed by "4321i"; the capture TAP for adapter 3 ends in
    // "4321c3". The shared prefix is what the adapter listings are given to tell our devices by.
    return DevicePrefix + std::to_string(m_owner) + "i";
}

int SystemFrameLayer::adapters(std::vector<Adapter>& list)
{
    std::vector<platform::FrameAdapter> found;
    if (const int error = platform::listFrameAdapters(DevicePrefix, found); error != 0)
        return error;
    list.clear();
    for (const platform::FrameAdapter& adapter : found) {
        if (list.size() == MaxAdapters)
            break;
        // The handle is the interface index, which is why the other methods can narrow it to
        // unsigned for netlink and the sender.
        list.push_back({adapter.index, adapter.medium, adapter.mac});
    }
    return 0;
}

int SystemFrameLayer::loadFilterTable(std::span<const FilterRow> rows)
{
    std::vector<platform::FrameRule> rules;
    rules.reserve(rows.size());
    std::transform(rows.begin(), rows.end(), std::back_inserter(rules), ruleOf);
    std::vector<platform::U32Filter> filters = platform::compileFrameRules(rules);
    // Compiled filters are counted, not rows, since each needs its own priority. On E2BIG the
    // former table is kept.
    if (filters.size() > MostFilters)
        return E2BIG;
    m_filters = std::move(filters);
    return 0;
}

void SystemFrameLayer::resetFilterTable()
{
    m_filters.clear();
    // While an adapter is still open its filters may be installed, and the deadman must keep their
    // undos. Closing the packet events before the reset lets it stand down here.
    if (m_adapters.empty())
        m_deadman.standDown();
}

// The capture TAP is up before any filter sends frames to it.
int SystemFrameLayer::openPacketEvent(std::uint64_t adapter, int& error)
{
    if (adapter == InjectionDevice) {
        if (!m_injection) {
            error = ENODEV;
            return -1;
        }
        return m_injection->fd();
    }
    // A second open of the same adapter shares the first one's descriptor, and a single close ends
    // it for both.
    if (m_adapters.contains(adapter))
        return m_adapters[adapter].capture->fd();
    platform::FrameTap::Opened opened = platform::FrameTap::open(
        DevicePrefix + std::to_string(m_owner) + "c" + std::to_string(adapter), platform::FrameTap::Kind::Capture);
    if (!opened.tap) {
        error = opened.error;
        return -1;
    }
    const int fd = opened.tap->fd();
    // The entry is made only once the TAP is open, so every entry in m_adapters has a capture;
    // tapOf() and addFilters() rely on that.
    m_adapters[adapter].capture = std::move(opened.tap);
    return fd;
}

void SystemFrameLayer::closePacketEvent(std::uint64_t adapter)
{
    const auto found = m_adapters.find(adapter);
    if (found == m_adapters.end())
        return;
    // The filters must go before the erase destroys the TAP they redirect to. The injection device
    // has no entry here, so closing its event does nothing and its TAP lives on.
    removeFilters(static_cast<unsigned>(adapter), found->second);
    m_adapters.erase(found);
}

int SystemFrameLayer::setAdapterMode(std::uint64_t adapter, Mode mode)
{
    const auto found = m_adapters.find(adapter);
    if (found == m_adapters.end())
        return ENODEV;
    if (mode == Mode::Normal) {
        removeFilters(static_cast<unsigned>(adapter), found->second);
        return 0;
    }
    // Already holding back. A table loaded since then takes effect only after the adapter has been
    // through Normal.
    if (found->second.filters > 0)
        return 0;
    // Armed before the first filter, since addFilters() hands it the undo requests; if it cannot
    // be armed, nothing is added.
    if (!m_deadman.isArmed()) {
        if (const int error = m_deadman.arm(); error != 0)
            return error;
    }
    const int error = addFilters(static_cast<unsigned>(adapter), found->second);
    // A failure halfway leaves some filters in place; they are taken out again, so the adapter
    // either has the whole table or none of it.
    if (error != 0)
        removeFilters(static_cast<unsigned>(adapter), found->second);
    return error;
}

int SystemFrameLayer::tell(const platform::TcMessages::Message& undo)
{
    return m_deadman.remember(undo);
}

// Each undo reaches the deadman before what it undoes is added.
int SystemFrameLayer::addFilters(unsigned index, Filtered& filtered)
{
    using namespace platform::TcMessages;
    Message qdisc = addClsact(index);
    const int added = talk(m_netlink.get(), qdisc);
    // EEXIST means the adapter already had the qdisc. It is used as it is, and addedQdisc stays
    // false so that removeFilters() leaves it there.
    if (added != 0 && added != EEXIST)
        return added;
    if (added == 0) {
        // Noted before the deadman is told, so that the caller's rollback removes the qdisc even
        // when telling fails.
        filtered.addedQdisc = true;
        if (const int error = tell(deleteClsact(index)); error != 0)
            return error;
    }
    for (std::size_t i = 0; i < m_filters.size(); ++i) {
        // Table order becomes priority order, and tc tries lower priorities first: this is how the
        // first matching row decides.
        const auto priority = static_cast<std::uint16_t>(FirstPriority + i);
        if (const int error = tell(deleteFilter(index, priority)); error != 0)
            return error;
        Message filter = addFilter(index, priority, m_filters[i], filtered.capture->index(), m_ownerMark);
        if (const int error = talk(m_netlink.get(), filter); error != 0)
            return error;
        // Raised only after the kernel took the filter. If the third one fails, the count is 2 and
        // the rollback deletes exactly those two.
        filtered.filters = i + 1;
    }
    return 0;
}

// An adapter that went away took its filters and qdisc with it: the
// requests' failures are expected then.
void SystemFrameLayer::removeFilters(unsigned index, Filtered& filtered)
{
    using namespace platform::TcMessages;
    // Last to first: with 3 filters the priorities deleted are FirstPriority + 2, + 1 and + 0.
    // Both records are reset afterwards, so another call sends nothing.
    for (std::size_t i = filtered.filters; i > 0; --i) {
        Message message = deleteFilter(index, static_cast<std::uint16_t>(FirstPriority + i - 1));
        (void)talk(m_netlink.get(), message);
    }
    filtered.filters = 0;
    if (filtered.addedQdisc) {
        Message message = deleteClsact(index);
        (void)talk(m_netlink.get(), message);
        filtered.addedQdisc = false;
    }
}

const platform::FrameTap* SystemFrameLayer::tapOf(std::uint64_t adapter) const
{
    if (adapter == InjectionDevice)
        return m_injection.get();
    const auto found = m_adapters.find(adapter);
    return found == m_adapters.end() ? nullptr : found->second.capture.get();
}

// Frames that do not fit once their tag is out are dropped.
int SystemFrameLayer::readPackets(std::uint64_t adapter, std::span<Frame> frames, std::size_t& filled)
{
    filled = 0;
    const platform::FrameTap* tap = tapOf(adapter);
    if (tap == nullptr)
        return ENODEV;
    unsigned char bytes[TaggedFrameBytes];
    while (filled < frames.size()) {
        const long got = tap->read(bytes);
        // An error after some frames were read is not reported: the batch counts as a success, so
        // that the reader does not lose those frames.
        if (got < 0)
            return filled > 0 ? 0 : static_cast<int>(-got);
        // Nothing more is waiting, which ends the batch early and is no error.
        if (got == 0)
            return 0;
        std::size_t length = static_cast<std::size_t>(got);
        // Takes an inline tag out and shortens length to match: a tagged frame of 1518 bytes
        // becomes 1514 and fits, while an untagged one of 1518 is dropped below.
        const std::uint32_t tag = platform::VlanTags::strip({bytes, length}, length);
        if (length > MaxFrameBytes)
            continue;
        // The slot is claimed only now, so a dropped frame leaves no gap. Bytes past length keep
        // what an earlier batch wrote there.
        Frame& frame = frames[filled++];
        frame.flags = Outgoing;
        frame.vlanTag = tag;
        frame.length = static_cast<std::uint32_t>(length);
        std::copy_n(bytes, length, frame.bytes.begin());
    }
    return 0;
}

int SystemFrameLayer::sendToAdapter(std::uint64_t adapter, const Frame& frame)
{
    unsigned char bytes[TaggedFrameBytes];
    // The tag that readPackets() set aside goes back in; a length of 0 says that no frame could be
    // built.
    const std::size_t length = platform::VlanTags::insert({frame.bytes.data(), frame.length}, frame.vlanTag, bytes);
    if (length == 0)
        return EMSGSIZE;
    return m_sender.send(static_cast<unsigned>(adapter), {bytes, length});
}

// Whatever adapter the frame came by, it enters the stack through the
// injection device, which takes only frames addressed to itself.
int SystemFrameLayer::sendToStack(std::uint64_t, const Frame& frame)
{
    if (!m_injection)
        return ENODEV;
    // At least 14 bytes, the two MAC addresses and the EtherType; the upper bound keeps the copy
    // within the local buffer.
    if (frame.length < MacSize * 2 + 2 || frame.length > MaxFrameBytes)
        return EINVAL;
    unsigned char bytes[MaxFrameBytes];
    std::copy_n(frame.bytes.begin(), frame.length, bytes);
    // The destination address is the first 6 bytes of the frame. It is replaced in a copy, as the
    // caller's frame is const.
    std::copy_n(m_injection->mac().begin(), MacSize, bytes);
    return m_injection->write({bytes, frame.length});
}

void SystemFrameLayer::flush(std::uint64_t adapter)
{
    // The injection device is left out, so frames waiting there survive a flush; an unknown
    // adapter is ignored.
    if (const platform::FrameTap* tap = tapOf(adapter); tap != nullptr && adapter != InjectionDevice)
        tap->drain();
}

} // namespace sluicer
