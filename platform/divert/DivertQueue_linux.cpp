#include "divert/DivertQueue.h"

#include "elevated/Elevation.h"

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

constexpr std::uint32_t CopyRange = 0xFFFF;
// The kernel sends each queued packet as a datagram of its own; one read
// takes up to ReadBatch of them, each with room for a whole packet and its
// netlink and queue headers.
constexpr std::size_t ReadBatch = 32;
constexpr std::size_t MessageRoom = CopyRange + 4096;
constexpr std::size_t MostPerRead = ReadBatch * 4;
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
    queue->m_receiveBuffer.resize(ReadBatch * MessageRoom);
    queue->m_vectors.resize(ReadBatch);
    queue->m_messages.resize(ReadBatch);
    for (std::size_t i = 0; i < ReadBatch; ++i) {
        queue->m_vectors[i] = {queue->m_receiveBuffer.data() + i * MessageRoom, MessageRoom};
        queue->m_messages[i].msg_hdr.msg_iov = &queue->m_vectors[i];
        queue->m_messages[i].msg_hdr.msg_iovlen = 1;
    }
    queue->m_slots.reserve(MostPerRead);
    opened.queue = std::move(queue);
    opened.status = Status::Ready;
    return opened;
}

// Unbinding the queue reads the replies off the socket, and with them packets
// that arrived meanwhile: the library hands them to queueArrived, so it must
// go while the slots still exist, and they are not kept (the kernel drops
// what an unbound queue held). Before that, what we hold or can still read
// goes on unchanged: by now the rules are gone, so that is the last of it.
DivertQueue::~DivertQueue()
{
    if (m_library && m_library->queue != nullptr)
        passUnread();
    m_closing = true;
    m_library.reset();
}

void DivertQueue::passUnread()
{
    sendPendingDrops();
    // Bounded: should packets still be arriving, the queue's length of them
    // is the most there can be.
    for (std::size_t round = 0; round <= MaxLength / ReadBatch; ++round) {
        for (; m_head < m_slots.size(); ++m_head)
            accept(m_slots[m_head].info.id);
        m_slots.clear();
        m_head = 0;
        if (readBatch() <= 0)
            return;
    }
}

// Up to ReadBatch datagrams into the slots; how many, 0 when none was
// waiting, or -errno.
int DivertQueue::readBatch()
{
    const int got = ::recvmmsg(::nfq_fd(m_library->handle), m_messages.data(), static_cast<unsigned>(m_messages.size()),
        MSG_DONTWAIT, nullptr);
    if (got < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : -errno;
    for (int i = 0; i < got; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ::nfq_handle_packet(m_library->handle, reinterpret_cast<char*>(m_vectors[k].iov_base),
            static_cast<int>(m_messages[k].msg_len));
    }
    return got;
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
        const int got = readBatch();
        if (got < 0)
            return Received::Error;
        // A read that did not fill the batch emptied the socket: the next one
        // waits first rather than make a system call that finds nothing,
        // which at a game's pace would be one more call for every packet.
        if (static_cast<std::size_t>(got) < ReadBatch)
            m_readsWithoutWait = ReadsBetweenWaits;
        else
            ++m_readsWithoutWait;
        if (got == 0)
            continue;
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
// last read, just before the queue is read again. That is exact only because
// the one thread that owns the queue gives every packet handed out its
// verdict before it asks for the next, and passes on at once: by then "all
// up to the last id consumed" means the consumed ones and nothing else.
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
