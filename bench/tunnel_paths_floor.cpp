// The floor of the tunnel paths benchmark: the same capture, the same hops and
// the same wake-ups as sluicer's paths, with programs that do nothing but pass
// the game's datagrams on. Whatever sluicer adds above these figures is its
// own work (sealing, the flow table, its statistics and threads); what the
// floor shows is what the capture layer, the extra hop and the wake-ups cost.
//
//   divert --queue N --mark M --relay A.B.C.D:PORT [--relay ...] [--counted]
//       reads the NFQUEUE queue N (the script installs the OUTPUT rule that
//       feeds it), drops every packet by verdict and sends its UDP payload,
//       unchanged, to every relay: one send per datagram and relay.
//   frame --tap NAME --mark M --relay A.B.C.D:PORT [--relay ...] [--counted]
//       the same from a capture TAP it makes (the script redirects the
//       game's frames into it with tc, as sluicer's frame engine does).
//   relay --address A.B.C.D --to A.B.C.D:PORT --socket plain|counted [--socket ...]
//       for every --socket, one port on the address and one socket to --to:
//       what arrives on the one goes on to the other, answers come back to
//       whoever sent last. Prints "relay PORT [PORT ..]".
//
// With --counted the forwarder puts a 4-byte counter in front of every
// payload, and a counted socket of the relay passes on only the first copy
// of each (a window of the last 4096 counters): the floor of a path that
// sends every datagram three times, to the exit relay and through two entry
// relays (plain relays, pointed at the counted socket).
//
// The forwarders deliver the relays' answers to the game through a raw
// socket, as from the server it sent to: they remember the addresses of the
// last datagram captured, one game's, with no flow table. Their own packets
// carry the mark, which the capture rules let pass. One thread each, no
// statistics. Every sub-command ends with the script that started it.
extern "C" {
#include <libnetfilter_queue/libnetfilter_queue.h>
}

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <bitset>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <linux/if_tun.h>
#include <linux/netfilter.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t Batch = 32;          // datagrams, queue messages or frames taken per wait
constexpr std::size_t Room = 2048;         // a game datagram, with its headers
constexpr std::size_t QueueMessageRoom = 0xFFFF + 4096;
constexpr std::uint32_t QueueLength = 4096; // as sluicer's queue
constexpr int QueueSocketBuffer = 8 << 20;
constexpr std::size_t CounterSize = 4;
constexpr std::size_t EthernetHeader = 14;

int fail(const char* what)
{
    std::cerr << what << ": " << std::strerror(errno) << "\n";
    return 1;
}

std::optional<sockaddr_in> endpointOf(const std::string& text)
{
    const std::size_t colon = text.rfind(':');
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    const int port = colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1);
    if (port <= 0 || port > 65535 || ::inet_pton(AF_INET, text.substr(0, colon).c_str(), &endpoint.sin_addr) != 1)
        return std::nullopt;
    endpoint.sin_port = htons(static_cast<std::uint16_t>(port));
    return endpoint;
}

// --- the forwarders ------------------------------------------------------------

// Where the captured datagrams go, and how the answers come back.
class Forwarder {
public:
    Forwarder(std::uint32_t mark, bool counted)
        : m_mark(mark)
        , m_counted(counted)
    {
        m_raw = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
        if (m_raw >= 0)
            ::setsockopt(m_raw, SOL_SOCKET, SO_MARK, &m_mark, sizeof m_mark);
    }

    bool addRelay(const sockaddr_in& relay)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_MARK, &m_mark, sizeof m_mark) != 0
            || ::connect(fd, reinterpret_cast<const sockaddr*>(&relay), sizeof relay) != 0)
            return false;
        m_relays.push_back(fd);
        return m_raw >= 0;
    }

    const std::vector<int>& relays() const { return m_relays; }

    // One IPv4 packet as the game sent it: its UDP payload to every relay.
    void forwardPacket(const unsigned char* packet, std::size_t length)
    {
        if (length < sizeof(iphdr) + sizeof(udphdr))
            return;
        iphdr ip{};
        std::memcpy(&ip, packet, sizeof ip);
        const std::size_t headers = ip.ihl * 4u + sizeof(udphdr);
        if (ip.version != 4 || ip.protocol != IPPROTO_UDP || length < headers || (ntohs(ip.frag_off) & 0x3FFF) != 0)
            return;
        udphdr udp{};
        std::memcpy(&udp, packet + ip.ihl * 4u, sizeof udp);
        m_game = {ip.saddr, ip.daddr, udp.source, udp.dest};
        const unsigned char* payload = packet + headers;
        std::size_t size = length - headers;
        if (m_counted) {
            if (size > sizeof m_sendBuffer - CounterSize)
                return;
            const std::uint32_t counter = htonl(++m_counter);
            std::memcpy(m_sendBuffer, &counter, CounterSize);
            std::memcpy(m_sendBuffer + CounterSize, payload, size);
            payload = m_sendBuffer;
            size += CounterSize;
        }
        for (const int relay : m_relays)
            (void)::send(relay, payload, size, 0);
    }

    // Every answer waiting on a relay's socket, to the game from the server.
    void deliverAnswers(int relay)
    {
        unsigned char packet[Room];
        for (;;) {
            const std::size_t headers = sizeof(iphdr) + sizeof(udphdr);
            const ssize_t got = ::recv(relay, packet + headers, sizeof packet - headers, 0);
            if (got < 0 && errno != EAGAIN && errno != EINTR)
                continue; // an error reported (a refused send) is taken by the read
            if (got < 0)
                return;
            if (m_game.gameAddress == 0)
                continue;
            iphdr ip{};
            ip.version = 4;
            ip.ihl = 5;
            ip.ttl = 64;
            ip.protocol = IPPROTO_UDP;
            ip.saddr = m_game.serverAddress;
            ip.daddr = m_game.gameAddress;
            const auto total = static_cast<std::uint16_t>(headers + static_cast<std::size_t>(got));
            ip.tot_len = htons(total);
            const udphdr udp{m_game.serverPort, m_game.gamePort, htons(static_cast<std::uint16_t>(total - sizeof ip)), 0};
            std::memcpy(packet, &ip, sizeof ip);
            std::memcpy(packet + sizeof ip, &udp, sizeof udp);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = m_game.gameAddress;
            (void)::sendto(m_raw, packet, total, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }

private:
    struct GameFlow {
        std::uint32_t gameAddress = 0;
        std::uint32_t serverAddress = 0;
        std::uint16_t gamePort = 0;
        std::uint16_t serverPort = 0;
    };

    std::uint32_t m_mark;
    bool m_counted;
    int m_raw = -1;
    std::vector<int> m_relays;
    GameFlow m_game;
    std::uint32_t m_counter = 0;
    unsigned char m_sendBuffer[Room];
};

// Waits for the capture or an answer; runs `readCapture` when the capture is
// ready. Never returns: the process ends by signal.
template <typename ReadCapture> int forwardLoop(int capture, Forwarder& forwarder, ReadCapture readCapture)
{
    std::vector<pollfd> waits{{capture, POLLIN, 0}};
    for (const int relay : forwarder.relays())
        waits.push_back({relay, POLLIN, 0});
    std::cout << "ready" << std::endl;
    for (;;) {
        if (::poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR)
            return fail("poll");
        if ((waits[0].revents & POLLIN) != 0)
            readCapture();
        for (std::size_t i = 1; i < waits.size(); ++i) {
            if ((waits[i].revents & (POLLIN | POLLERR)) != 0)
                forwarder.deliverAnswers(waits[i].fd);
        }
    }
}

struct QueueRead {
    Forwarder* forwarder = nullptr;
    std::uint32_t lastId = 0;
    bool any = false;
};

int queuedPacket(nfq_q_handle*, nfgenmsg*, nfq_data* data, void* context)
{
    auto* read = static_cast<QueueRead*>(context);
    const nfqnl_msg_packet_hdr* header = ::nfq_get_msg_packet_hdr(data);
    unsigned char* packet = nullptr;
    const int length = ::nfq_get_payload(data, &packet);
    if (header == nullptr || length < 0)
        return 0;
    read->forwarder->forwardPacket(packet, static_cast<std::size_t>(length));
    read->lastId = ntohl(header->packet_id);
    read->any = true;
    return 0;
}

// The queue as sluicer reads it: up to Batch packets a read, without a wait
// before the next read while reads come back full, and one verdict message
// that drops every packet of the read. Unlike sluicer the drops go at once
// rather than just before the next read: the same one message.
int runDivert(std::uint16_t number, Forwarder& forwarder)
{
    QueueRead read{&forwarder};
    nfq_handle* handle = ::nfq_open();
    nfq_q_handle* queue = handle == nullptr ? nullptr : ::nfq_create_queue(handle, number, &queuedPacket, &read);
    if (queue == nullptr || ::nfq_set_mode(queue, NFQNL_COPY_PACKET, 0xFFFF) < 0
        || ::nfq_set_queue_maxlen(queue, QueueLength) < 0
        || ::nfq_set_queue_flags(queue, NFQA_CFG_F_FAIL_OPEN, NFQA_CFG_F_FAIL_OPEN) < 0)
        return fail("queue");
    const int fd = ::nfq_fd(handle);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &QueueSocketBuffer, sizeof QueueSocketBuffer);
    const int on = 1;
    ::setsockopt(fd, SOL_NETLINK, NETLINK_NO_ENOBUFS, &on, sizeof on);
    std::vector<unsigned char> buffers(Batch * QueueMessageRoom);
    std::array<iovec, Batch> io{};
    std::array<mmsghdr, Batch> messages{};
    for (std::size_t i = 0; i < Batch; ++i) {
        io[i] = {buffers.data() + i * QueueMessageRoom, QueueMessageRoom};
        messages[i].msg_hdr.msg_iov = &io[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    return forwardLoop(fd, forwarder, [&] {
        int got = 0;
        do {
            got = ::recvmmsg(fd, messages.data(), Batch, MSG_DONTWAIT, nullptr);
            read.any = false;
            for (int i = 0; i < got; ++i) {
                const auto k = static_cast<std::size_t>(i);
                ::nfq_handle_packet(handle, reinterpret_cast<char*>(io[k].iov_base), static_cast<int>(messages[k].msg_len));
            }
            if (read.any)
                ::nfq_set_verdict_batch(queue, read.lastId, NF_DROP);
        } while (got == static_cast<int>(Batch));
    });
}

// A TAP hands out one frame per read: read until none is left, then wait.
int runFrame(const std::string& name, Forwarder& forwarder)
{
    const int tap = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ifreq request{};
    request.ifr_flags = IFF_TAP | IFF_NO_PI;
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (tap < 0 || ::ioctl(tap, TUNSETIFF, &request) != 0 || ::ioctl(tap, TUNSETOFFLOAD, 0) != 0)
        return fail("tap");
    unsigned char frame[Room];
    return forwardLoop(tap, forwarder, [&] {
        for (ssize_t got; (got = ::read(tap, frame, sizeof frame)) > 0;) {
            if (static_cast<std::size_t>(got) > EthernetHeader && frame[12] == 0x08 && frame[13] == 0x00)
                forwarder.forwardPacket(frame + EthernetHeader, static_cast<std::size_t>(got) - EthernetHeader);
        }
    });
}

int forward(const std::string& command, int argc, char** argv)
{
    std::string tap;
    std::uint16_t queue = 0;
    std::uint32_t mark = 0;
    bool counted = false;
    std::vector<sockaddr_in> relays;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (name == "--counted") {
            counted = true;
            continue;
        }
        ++i;
        if (name == "--queue")
            queue = static_cast<std::uint16_t>(std::stoul(value));
        else if (name == "--mark")
            mark = static_cast<std::uint32_t>(std::stoul(value, nullptr, 0));
        else if (name == "--tap")
            tap = value;
        else if (const std::optional<sockaddr_in> relay = name == "--relay" ? endpointOf(value) : std::nullopt)
            relays.push_back(*relay);
        else
            return 2;
    }
    if (relays.empty() || mark == 0 || (command == "frame" && tap.empty()))
        return 2;
    Forwarder forwarder(mark, counted);
    for (const sockaddr_in& relay : relays) {
        if (!forwarder.addRelay(relay))
            return fail("relay socket");
    }
    return command == "divert" ? runDivert(queue, forwarder) : runFrame(tap, forwarder);
}

// --- the relay -----------------------------------------------------------------

// The last 4096 counters: each passes once; older ones never.
class CounterWindow {
public:
    bool firstTime(std::uint32_t counter)
    {
        if (counter > m_top) {
            // The slots the window moves over, the new counter's included,
            // still hold counters a window older.
            const std::uint32_t moved = std::min(counter - m_top, Size);
            for (std::uint32_t i = 1; i <= moved; ++i)
                m_seen.reset((m_top + i) % Size);
            m_top = counter;
        } else if (m_top - counter >= Size) {
            return false;
        }
        if (m_seen.test(counter % Size))
            return false;
        m_seen.set(counter % Size);
        return true;
    }

private:
    static constexpr std::uint32_t Size = 4096;
    std::bitset<Size> m_seen;
    std::uint32_t m_top = 0;
};

// One port of the relay: from whoever sends to it on to the server, and
// the server's answers back to whoever sent last.
struct Pair {
    int near = -1;
    int onward = -1;
    bool counted = false;
    CounterWindow window;
    sockaddr_in lastSender{};
};

using Buffers = std::vector<std::array<unsigned char, Room>>;

// Up to Batch datagrams from `from`, the kept ones to `to` (connected, or to
// `at` when given) in one call; `counting` is the pair whose senders send to
// `from`. Returns false when nothing was waiting.
bool passBatch(int from, int to, const sockaddr_in* at, Pair* counting, Buffers& buffers)
{
    std::array<sockaddr_in, Batch> sources{};
    std::array<iovec, Batch> io{};
    std::array<mmsghdr, Batch> in{};
    for (std::size_t i = 0; i < Batch; ++i) {
        io[i] = {buffers[i].data(), Room};
        in[i].msg_hdr = {&sources[i], sizeof sources[i], &io[i], 1, nullptr, 0, 0};
    }
    const int got = ::recvmmsg(from, in.data(), Batch, MSG_DONTWAIT, nullptr);
    if (got <= 0)
        return false;
    std::array<iovec, Batch> keptIo{};
    std::array<mmsghdr, Batch> out{};
    unsigned kept = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
        unsigned char* data = buffers[i].data();
        std::size_t size = in[i].msg_len;
        if (counting != nullptr) {
            counting->lastSender = sources[i];
            if (counting->counted) {
                std::uint32_t counter = 0;
                if (size < CounterSize)
                    continue;
                std::memcpy(&counter, data, CounterSize);
                if (!counting->window.firstTime(ntohl(counter)))
                    continue;
                data += CounterSize;
                size -= CounterSize;
            }
        }
        keptIo[kept] = {data, size};
        out[kept].msg_hdr = {const_cast<sockaddr_in*>(at), at == nullptr ? 0u : static_cast<socklen_t>(sizeof *at),
            &keptIo[kept], 1, nullptr, 0, 0};
        ++kept;
    }
    if (kept > 0)
        (void)::sendmmsg(to, out.data(), kept, 0);
    return true;
}

int relay(int argc, char** argv)
{
    in_addr address{};
    std::optional<sockaddr_in> to;
    std::vector<Pair> pairs;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--address" && ::inet_pton(AF_INET, value.c_str(), &address) == 1)
            continue;
        if (name == "--to")
            to = endpointOf(value);
        else if (name == "--socket" && (value == "plain" || value == "counted"))
            pairs.push_back(Pair{-1, -1, value == "counted", {}, {}});
        else
            return 2;
    }
    if (!to || pairs.empty() || address.s_addr == 0)
        return 2;
    std::string ports;
    std::vector<pollfd> waits;
    for (Pair& pair : pairs) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr = address;
        socklen_t size = sizeof local;
        pair.near = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        pair.onward = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (pair.near < 0 || pair.onward < 0 || ::bind(pair.near, reinterpret_cast<sockaddr*>(&local), size) != 0
            || ::getsockname(pair.near, reinterpret_cast<sockaddr*>(&local), &size) != 0
            || ::connect(pair.onward, reinterpret_cast<const sockaddr*>(&*to), sizeof *to) != 0)
            return fail("relay socket");
        ports += " " + std::to_string(ntohs(local.sin_port));
        waits.push_back({pair.near, POLLIN, 0});
        waits.push_back({pair.onward, POLLIN, 0});
    }
    std::cout << "relay" << ports << std::endl;
    Buffers buffers(Batch);
    for (;;) {
        if (::poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR)
            return fail("poll");
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            Pair& pair = pairs[k];
            // An error waiting on a socket (a refused send) is taken by the read.
            if ((waits[2 * k].revents & (POLLIN | POLLERR)) != 0) {
                while (passBatch(pair.near, pair.onward, nullptr, &pair, buffers)) {
                }
            }
            // Answers before anyone sent have nowhere to go: read, and dropped
            // by a send to nobody.
            if ((waits[2 * k + 1].revents & (POLLIN | POLLERR)) != 0) {
                while (passBatch(pair.onward, pair.near, &pair.lastSender, nullptr, buffers)) {
                }
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const std::string command = argc > 1 ? argv[1] : "";
    int code = 2;
    if (command == "divert" || command == "frame")
        code = forward(command, argc, argv);
    else if (command == "relay")
        code = relay(argc, argv);
    if (code == 2)
        std::cerr << "usage: " << argv[0]
                  << " divert --queue N | frame --tap NAME, then --mark M --relay A.B.C.D:PORT [--relay ..] [--counted];"
                     " or relay --address A.B.C.D --to A.B.C.D:PORT --socket plain|counted [--socket ..]\n";
    return code;
}
