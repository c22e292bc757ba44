#include "DivertQueue.h"

#include "Elevation.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/netfilter.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

extern "C" {
#include <libnetfilter_queue/libnetfilter_queue.h>
#include <libnfnetlink/libnfnetlink.h>
}

namespace platform {

namespace {

// Large enough for a batch of whole packets with their netlink headers.
constexpr std::size_t ReceiveBufferSize = 256 * 1024;
constexpr std::uint32_t CopyRange = 0xFFFF;
// The smallest message a read can carry (netlink and queue headers and a
// bare IPv4 header) bounds how many packets one read returns.
constexpr std::size_t SmallestMessage = 64;
constexpr std::size_t MostPerRead = ReceiveBufferSize / SmallestMessage;
// Room on the socket for a full queue of game-sized packets: a socket that
// fills up fails open just as a full queue does.
constexpr unsigned SocketBufferSize = 8 * 1024 * 1024;
constexpr unsigned LocalOutHook = 3; // NF_INET_LOCAL_OUT

int packetArrived(nfq_q_handle*, nfgenmsg*, nfq_data* data, void* context)
{
    const nfqnl_msg_packet_hdr* header = ::nfq_get_msg_packet_hdr(data);
    unsigned char* bytes = nullptr;
    const int length = ::nfq_get_payload(data, &bytes);
    if (header == nullptr || length < 0)
        return 0;
    DivertQueue::PacketInfo info;
    info.id = ntohl(header->packet_id);
    info.outbound = header->hook == LocalOutHook;
    info.outInterface = ::nfq_get_outdev(data);
    info.inInterface = ::nfq_get_indev(data);
    static_cast<DivertQueue*>(context)->queueArrived(info, {bytes, static_cast<std::size_t>(length)});
    return 0;
}

} // namespace

struct DivertQueue::Library {
    nfq_handle* handle = nullptr;
    nfq_q_handle* queue = nullptr;

    ~Library()
    {
        if (queue != nullptr)
            ::nfq_destroy_queue(queue);
        if (handle != nullptr)
            ::nfq_close(handle);
    }
};

DivertQueue::Opened DivertQueue::open(std::uint16_t first, int attempts)
{
    Opened opened;
    std::unique_ptr<DivertQueue> queue(new DivertQueue());
    queue->m_library = std::make_unique<Library>();
    queue->m_shutdown.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    Library& library = *queue->m_library;
    library.handle = ::nfq_open();
    if (library.handle == nullptr || !queue->m_shutdown.isValid()) {
        opened.error = errno;
        opened.status = opened.error == EPERM || opened.error == EACCES ? Status::Refused : Status::Missing;
        return opened;
    }
    int lastError = 0;
    for (int i = 0; i < attempts && library.queue == nullptr; ++i) {
        const auto number = static_cast<std::uint16_t>(first + i);
        errno = 0;
        library.queue = ::nfq_create_queue(library.handle, number, &packetArrived, queue.get());
        if (library.queue != nullptr)
            queue->m_number = number;
        else
            lastError = errno;
        // Only a queue number held by someone else answers EPERM to a process
        // that may bind queues at all.
        if (library.queue == nullptr && lastError != EPERM && lastError != EBUSY)
            break;
    }
    if (library.queue == nullptr) {
        opened.error = lastError;
        if (!isProcessElevated())
            opened.status = Status::Refused;
        else
            opened.status = lastError == EPERM || lastError == EBUSY ? Status::Failed : Status::Missing;
        return opened;
    }
    // No GSO flag: with it, locally sent packets arrive with partial checksums.
    if (::nfq_set_mode(library.queue, NFQNL_COPY_PACKET, CopyRange) < 0
        || ::nfq_set_queue_maxlen(library.queue, MaxLength) < 0
        || ::nfq_set_queue_flags(library.queue, NFQA_CFG_F_FAIL_OPEN, NFQA_CFG_F_FAIL_OPEN) < 0) {
        opened.error = errno;
        return opened;
    }
    ::nfnl_rcvbufsiz(::nfq_nfnlh(library.handle), SocketBufferSize);
    // Verdicts are best effort; a full socket buffer must not kill the loop.
    const int on = 1;
    ::setsockopt(::nfq_fd(library.handle), SOL_NETLINK, NETLINK_NO_ENOBUFS, &on, sizeof on);
    queue->m_receiveBuffer.resize(ReceiveBufferSize);
    queue->m_slots.reserve(MostPerRead);
    opened.queue = std::move(queue);
    opened.status = Status::Ready;
    return opened;
}

// Unbinding the queue reads the replies off the socket, and with them packets
// that arrived meanwhile: the library hands them to queueArrived, so it must
// go while the slots still exist, and they are not kept (the kernel drops
// what an unbound queue held).
DivertQueue::~DivertQueue()
{
    m_closing = true;
    m_library.reset();
}

void DivertQueue::queueArrived(const PacketInfo& info, std::span<const unsigned char> bytes)
{
    if (m_closing)
        return;
    // One read cannot carry more packets than the slots were made for; should
    // it, they pass rather than vanish.
    if (m_slots.size() == m_slots.capacity()) {
        accept(info.id);
        return;
    }
    m_slots.push_back({info, bytes});
}

DivertQueue::Received DivertQueue::receive(std::span<unsigned char> buffer, std::size_t& length, PacketInfo& info,
    int stopFd)
{
    length = 0;
    const int fd = ::nfq_fd(m_library->handle);
    while (m_head == m_slots.size()) {
        m_slots.clear();
        m_head = 0;
        sendPendingDrops();
        // While packets keep coming they are read without waiting first; the
        // stop events are still looked at every few reads.
        if (m_readsWithoutWait >= ReadsBetweenWaits) {
            pollfd waits[3] = {{fd, POLLIN, 0}, {m_shutdown.get(), POLLIN, 0}, {stopFd, POLLIN, 0}};
            const int ready = ::poll(waits, stopFd >= 0 ? 3 : 2, -1);
            if (ready < 0 && errno != EINTR)
                return Received::Error;
            if ((waits[1].revents & POLLIN) != 0 || (stopFd >= 0 && (waits[2].revents & POLLIN) != 0))
                return Received::Closed;
            if ((waits[0].revents & POLLIN) == 0)
                continue;
            m_readsWithoutWait = 0;
        }
        const ssize_t got = ::recv(fd, m_receiveBuffer.data(), m_receiveBuffer.size(), MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                m_readsWithoutWait = ReadsBetweenWaits;
                continue;
            }
            return Received::Error;
        }
        ++m_readsWithoutWait;
        ::nfq_handle_packet(m_library->handle, reinterpret_cast<char*>(m_receiveBuffer.data()), static_cast<int>(got));
    }
    const Slot& slot = m_slots[m_head++];
    info = slot.info;
    // A packet larger than the caller's buffer cannot be handed on whole: it
    // passes unchanged and the caller hears of an error.
    if (slot.bytes.size() > buffer.size()) {
        accept(info.id);
        return Received::Error;
    }
    std::memcpy(buffer.data(), slot.bytes.data(), slot.bytes.size());
    length = slot.bytes.size();
    return Received::Packet;
}

bool DivertQueue::verdict(std::uint32_t id, std::uint32_t verdict)
{
    return ::nfq_set_verdict(m_library->queue, id, verdict, 0, nullptr) >= 0;
}

bool DivertQueue::accept(std::uint32_t id)
{
    return verdict(id, NF_ACCEPT);
}

// Drops are sent together, one message for every packet consumed since the
// last read, just before the queue is read again: every packet handed out
// by then has had its verdict, and those passed on had theirs at once, so
// "all up to the last id" means exactly the consumed ones.
bool DivertQueue::drop(std::uint32_t id)
{
    m_lastDropped = id;
    m_dropsPending = true;
    return true;
}

void DivertQueue::sendPendingDrops()
{
    if (!m_dropsPending)
        return;
    m_dropsPending = false;
    ::nfq_set_verdict_batch(m_library->queue, m_lastDropped, NF_DROP);
}

void DivertQueue::shutdown()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_shutdown.get(), &one, sizeof one);
}

} // namespace platform
