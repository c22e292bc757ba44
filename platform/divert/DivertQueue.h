#pragma once

#include "base/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <sys/socket.h>
#include <vector>

namespace platform {

// One NFQUEUE queue bound by this process: the packets that the divert rules
// send to its number arrive here, whole (copy-packet mode, never as GSO
// super-packets, so their checksums are complete), and each must get a
// verdict: accept (on unchanged) or drop (consumed).
//
// The kernel holds at most MaxLength packets for us and then fails open: a
// stalled sluicer lets further packets pass instead of black-holing them. The
// length is deep enough that a burst of the game's packets, arriving while the
// first of a flow is being looked at, still waits for the tunnel instead of
// leaking past it.
//
// One thread owns the queue: it receives and gives verdicts, each packet's
// before it asks for the next one (drops are sent in batches that rely on
// it). shutdown() alone may come from any thread (or a signal handler) and
// makes a blocked receive() return Closed. Whatever is still queued when the
// queue goes is passed on, not dropped.
class DivertQueue {
public:
    static constexpr std::uint32_t MaxLength = 4096;

    enum class Status { Ready, Missing, Refused, Failed };

    struct Opened {
        std::unique_ptr<DivertQueue> queue;
        Status status = Status::Failed;
        int error = 0;
    };

    // What the kernel says about one queued packet.
    struct PacketInfo {
        std::uint32_t id = 0;
        bool outbound = false;
        std::uint32_t outInterface = 0;
        std::uint32_t inInterface = 0;
    };

    enum class Received { Packet, Closed, Error };

    // Binds the first free queue number from `first` on, trying `attempts`
    // numbers: a number another process holds answers EPERM, which says
    // nothing about our rights, so only the absence of CAP_NET_ADMIN counts as
    // Refused.
    static Opened open(std::uint16_t first, int attempts);
    ~DivertQueue();
    DivertQueue(const DivertQueue&) = delete;
    DivertQueue& operator=(const DivertQueue&) = delete;

    std::uint16_t number() const { return m_number; }

    // One packet into `buffer` (cut to its size). `stopFd` (or -1) ends the wait
    // like shutdown() when it becomes readable.
    Received receive(std::span<unsigned char> buffer, std::size_t& length, PacketInfo& info, int stopFd = -1);
    // The last read brought more packets than were handed out: the next
    // receive() returns one without a system call.
    bool hasReadyPacket() const { return m_head < m_slots.size(); }
    bool accept(std::uint32_t id);
    bool drop(std::uint32_t id);
    void shutdown();

    // Used by the library's callback only.
    struct Slot {
        PacketInfo info;
        std::span<const unsigned char> bytes; // inside the receive buffer
    };
    void queueArrived(const PacketInfo& info, std::span<const unsigned char> bytes);

private:
    DivertQueue() = default;
    bool verdict(std::uint32_t id, std::uint32_t verdict);
    void sendPendingDrops();
    int readBatch();
    void passUnread();

    struct Library;
    std::unique_ptr<Library> m_library;
    bool m_closing = false;
    std::uint16_t m_number = 0;
    UniqueFd m_shutdown;
    std::vector<unsigned char> m_receiveBuffer;
    std::vector<iovec> m_vectors;
    std::vector<mmsghdr> m_messages;
    // The packets of one netlink read, in arrival order, where the read left
    // them; the next read comes only once every one was handed out.
    std::vector<Slot> m_slots;
    std::size_t m_head = 0;
    static constexpr int ReadsBetweenWaits = 16;
    int m_readsWithoutWait = ReadsBetweenWaits; // the first read waits
    std::uint32_t m_lastDropped = 0;
    bool m_dropsPending = false;
};

} // namespace platform
