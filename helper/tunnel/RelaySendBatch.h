#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <vector>

namespace sluicer {

// Sealed packets on their way to the relays, held so that each path's leave
// in one sendmmsg: the capture thread fills a batch with what one read of the
// capture produced and flushes it before it may wait again. The sending
// thread owns its batch; every buffer is made here, at start, so nothing is
// allocated per packet.
//
// A flush goes path by path in path order, the exit path first, so a
// datagram's direct copy always leaves before its wrapped ones; within a
// path the packets keep the order they were queued in. A packet too long for
// a slot is built in the large buffers and sent on its own, after a flush.
//
// Consecutive packets of one length on a path leave as one segmented send
// (UDP_SEGMENT): the kernel carries them through its stack as one buffer and
// cuts them into the same datagrams only at the end, which under a burst is
// most of what a send costs. The relay receives ordinary datagrams. Where
// the route cannot segment, the run goes again packet by packet, and a path
// whose device cannot at all stops trying.
class RelaySendBatch {
public:
    // A game datagram of usual size, sealed and wrapped for an entry relay.
    static constexpr std::size_t SlotSize = 2048;

    // One socket per path in path order (-1 for a path without one); up to
    // `depth` packets per path before the batch must be flushed; large
    // buffers of `largeSize` bytes.
    RelaySendBatch(std::vector<int> sockets, std::size_t depth, std::size_t largeSize);
    RelaySendBatch(const RelaySendBatch&) = delete;
    RelaySendBatch& operator=(const RelaySendBatch&) = delete;

    std::size_t pathCount() const { return m_sockets.size(); }
    bool isEmpty() const { return m_queued == 0; }
    // Some path has no free slot left.
    bool isFull() const { return m_full; }

    // The next free slot of `path` (SlotSize bytes); it holds a packet only
    // once queued. Only while the batch is not full.
    unsigned char* slot(std::size_t path);
    // The packet written into slot(path), `length` bytes, is queued.
    void queue(std::size_t path, std::size_t length);

    // For a packet longer than a slot: the exit packet and its wrapping.
    unsigned char* largeExit() { return m_largeExit.data(); }
    unsigned char* largeWrapped() { return m_largeWrapped.data(); }

    // Every queued packet, one sendmmsg per path. A failed send is not
    // retried: the next packet or keepalive tries again.
    void flush();

    // Most packets one segmented send carries, and most bytes: within what
    // every kernel with segmentation takes, and one IP packet's length.
    static constexpr std::size_t MostSegments = 64;
    static constexpr std::size_t MostSegmentedBytes = 60000;

private:
    struct SegmentSize {
        alignas(cmsghdr) unsigned char bytes[CMSG_SPACE(sizeof(std::uint16_t))];
    };

    static void sendAll(int socket, mmsghdr* messages, std::size_t count);
    void sendPath(std::size_t path);
    std::size_t gatherRuns(std::size_t path);
    void sendRuns(std::size_t path, std::size_t runs);

    std::vector<int> m_sockets;
    std::size_t m_depth;
    std::vector<unsigned char> m_slots; // path-major: path k's slots follow path k-1's
    std::vector<iovec> m_vectors;       // one per slot
    std::vector<mmsghdr> m_messages;    // one per slot
    std::vector<std::size_t> m_counts;  // queued packets per path
    std::vector<mmsghdr> m_runs;        // per path as m_messages: one per run of equal lengths
    std::vector<SegmentSize> m_segmentSizes; // one per run
    std::vector<bool> m_segmenting;     // per path: its route has not refused a segmented send
    std::size_t m_queued = 0;
    bool m_full = false;
    std::vector<unsigned char> m_largeExit;
    std::vector<unsigned char> m_largeWrapped;
};

} // namespace sluicer
