/*
 * Plays a UDP relay on one thread. A hello with a valid ticket opens a session; the session's
 * sealed packets are then opened, and their contents go out through a UDP socket of its own, to a
 * game server or, in the entry role, to the next relay. What comes back on that socket is sealed
 * and queued by emit(), and flushDue() sends it with the faults the test asked for. The serving
 * thread holds m_lock while it handles packets, so the private methods take no lock themselves,
 * and the public methods get in while it polls.
 */
#include "RelayStandIn.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Bytes = RelayCrypto::Bytes;

// The kind is byte 3 of a packet. Those a client sends are below 0x80, those the relay sends have
// the top bit set.
constexpr unsigned char HelloKind = 0x01;
constexpr unsigned char DataKind = 0x02;
constexpr unsigned char PingKind = 0x03;
constexpr unsigned char CloseKind = 0x04;
constexpr unsigned char AckKind = 0x81;
constexpr unsigned char AnswerKind = 0x82;
constexpr unsigned char EchoKind = 0x83;
constexpr unsigned char ControlKind = 0x8F;
constexpr int PortAttempts = 32;

// The header is 20 bytes: four of prefix and kind, eight of session id, then the sequence, highest
// byte first. Bytes 12 to 19 of 0, 0, 0, 0, 0, 0, 1, 2 give 258.
std::uint64_t sequenceAt(const unsigned char* packet)
{
    std::uint64_t value = 0;
    for (std::size_t i = 12; i < 20; ++i)
        value = (value << 8) | packet[i];
    return value;
}

std::uint64_t sequenceOf(const Bytes& packet)
{
    return sequenceAt(packet.data());
}

// Twelve bytes: three zeros, the direction, and the sequence with its highest byte first. Both
// sides of a session seal under one key and count on their own, so the direction (1 from the
// client, 2 from the relay) keeps their nonces apart; GCM breaks down when a nonce is used twice
// under a key.
Bytes nonceFor(unsigned char direction, std::uint64_t sequence)
{
    Bytes nonce{0, 0, 0, direction};
    for (int shift = 56; shift >= 0; shift -= 8)
        nonce.push_back(static_cast<unsigned char>(sequence >> shift));
    return nonce;
}

// Comes to 20 bytes with a session id of eight. seal() passes it to GCM as additional data, so
// changing a byte of it makes the tag fail.
Bytes headerFor(unsigned char kind, const Bytes& sessionId, std::uint64_t sequence)
{
    Bytes header{0xCA, 0xFE, 0x84, kind};
    header.insert(header.end(), sessionId.begin(), sessionId.end());
    for (int shift = 56; shift >= 0; shift -= 8)
        header.push_back(static_cast<unsigned char>(sequence >> shift));
    return header;
}

// The address is in network order already, the port in host order.
sockaddr_in endpoint(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    return to;
}

// Reads the six bytes that lead a data packet's plaintext: the address copied as it lies, then the
// port with its high byte first. 0x69 0x87 is 105 * 256 + 135 = 27015.
sockaddr_in endpointFrom(const unsigned char* bytes)
{
    std::uint32_t address = 0;
    std::memcpy(&address, bytes, 4);
    return endpoint(address, static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]));
}

// The inverse of endpointFrom, put in front of each answer so that the client learns who sent it.
Bytes addressBytes(const sockaddr_in& from)
{
    Bytes bytes(6);
    std::memcpy(bytes.data(), &from.sin_addr.s_addr, 4);
    const std::uint16_t port = ntohs(from.sin_port);
    bytes[4] = static_cast<unsigned char>(port >> 8);
    bytes[5] = static_cast<unsigned char>(port & 0xFF);
    return bytes;
}

bool sameEndpoint(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

int udpSocket(std::uint32_t address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A burst from sluicer (every packet on every path) must wait here, not
    // be dropped: tests count each datagram. Forcing needs root; without it
    // the system's default stays.
    const int room = 4 * 1024 * 1024;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    // Port 0: the system picks one, and the constructor reads back its choice.
    sockaddr_in local = endpoint(address, 0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    return fd;
}

} // namespace

// The mint is kept by reference and must outlive the relay. The thread starts last, once the
// sockets it polls exist.
RelayStandIn::RelayStandIn(const TicketMint& mint, Role role, std::uint32_t address)
    : m_mint(mint)
    , m_role(role)
    , m_address(address)
{
    // The TCP side takes the UDP port's number; when another program holds
    // that TCP port, another UDP port is tried.
    for (int attempt = 0; attempt < PortAttempts && !(m_stream && m_stream->isListening()); ++attempt) {
        // Drops the UDP socket of the attempt before, whose number could not be had for TCP.
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = udpSocket(address);
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&bound), &length);
        m_port = ntohs(bound.sin_port);
        m_stream = std::make_unique<RelayStreamServer>(mint, address, m_port);
    }
    // Makes the system attach the TOS byte to each datagram received; receiveClientDatagrams reads
    // it from the control data.
    const int on = 1;
    ::setsockopt(m_socket, IPPROTO_IP, IP_RECVTOS, &on, sizeof on);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { serve(); });
}

// The join comes first: after it no other thread uses the sessions, so they are closed without the
// lock.
RelayStandIn::~RelayStandIn()
{
    const std::uint64_t one = 1;
    (void)::write(m_wake, &one, sizeof one);
    m_thread.join();
    for (auto& [id, session] : m_sessions)
        ::close(session.upstream);
    ::close(m_socket);
    ::close(m_wake);
}

// The exit role translates both ways with this: data sent to the seen endpoint goes to the real
// one, and an answer from the real one is labelled with the seen one.
void RelayStandIn::natServer(std::uint32_t seenAddress, std::uint16_t seenPort, std::uint32_t realAddress,
    std::uint16_t realPort)
{
    const std::lock_guard guard(m_lock);
    m_nat.add(seenAddress, seenPort, realAddress, realPort);
}

void RelayStandIn::setRefusing(bool refusing)
{
    const std::lock_guard guard(m_lock);
    m_refusing = refusing;
}

void RelayStandIn::setSilent(bool silent)
{
    const std::lock_guard guard(m_lock);
    m_silent = silent;
}

// Replaces the whole set, a partly used dropNext count included. Packets already queued keep the
// time they were given.
void RelayStandIn::setFaults(Faults faults)
{
    const std::lock_guard guard(m_lock);
    m_faults = faults;
}

RelayStandIn::Seen RelayStandIn::seen() const
{
    const std::lock_guard guard(m_lock);
    return m_seen;
}

// Returns once five looks in a row, 10 ms apart, found the counters unchanged, so after 50 ms at
// the earliest. A change at the fourth look starts the count again, and steady traffic keeps it
// from returning.
RelayStandIn::Seen RelayStandIn::seenOnceQuiet() const
{
    constexpr int QuietLooks = 5;
    Seen last = seen();
    for (int quiet = 0; quiet < QuietLooks;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Seen now = seen();
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

std::size_t RelayStandIn::sessionCount() const
{
    const std::lock_guard guard(m_lock);
    return m_sessions.size();
}

void RelayStandIn::serve()
{
    ClientBatch batch;
    for (;;) {
        // Built anew each round, as sessions come and go. The lock is taken to copy the
        // descriptors and let go before the poll, or tests would wait on an idle relay. The poll
        // ends after 5 ms even without traffic, so that delayed packets get sent.
        std::vector<pollfd> watched{{m_wake, POLLIN, 0}, {m_socket, POLLIN, 0}};
        {
            const std::lock_guard guard(m_lock);
            for (const auto& [id, session] : m_sessions)
                watched.push_back({session.upstream, POLLIN, 0});
        }
        ::poll(watched.data(), watched.size(), 5);
        if (watched[0].revents != 0)
            return;
        const std::lock_guard guard(m_lock);
        if (watched[1].revents != 0)
            receiveClientDatagrams(batch);
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0)
                continue;
            // The client datagrams handled just before may have closed sessions or opened new
            // ones, so the descriptor is looked up again. One that is gone is passed over; if a
            // new session was given the same number, its read does not block and finds nothing.
            for (auto& [id, session] : m_sessions) {
                if (session.upstream == watched[i].fd) {
                    onUpstreamDatagram(session);
                    break;
                }
            }
        }
        flushDue();
    }
}

// Everything waiting on the client socket, up to a batch, in one call: under
// a benchmark's load a wake-up per datagram would cost more than the relay's
// own work. Each datagram is then handled in arrival order as before.
void RelayStandIn::receiveClientDatagrams(ClientBatch& batch)
{
    mmsghdr messages[ClientBatch::Size];
    iovec io[ClientBatch::Size];
    // The kernel overwrites the lengths in these headers with what it received, so they are set up
    // again for each call.
    for (std::size_t i = 0; i < ClientBatch::Size; ++i) {
        io[i] = {batch.buffers[i].data(), batch.buffers[i].size()};
        messages[i] = {};
        messages[i].msg_hdr.msg_name = &batch.from[i];
        messages[i].msg_hdr.msg_namelen = sizeof batch.from[i];
        messages[i].msg_hdr.msg_iov = &io[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_control = batch.control[i].data();
        messages[i].msg_hdr.msg_controllen = batch.control[i].size();
    }
    // With nothing to read this is -1 and the loop does not run. What exceeds a batch stays in the
    // socket, and the next poll reports it at once.
    const int received = ::recvmmsg(m_socket, messages, ClientBatch::Size, MSG_DONTWAIT, nullptr);
    for (int i = 0; i < received; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Remains -1 when no TOS came with the datagram.
        int tos = -1;
        for (cmsghdr* c = CMSG_FIRSTHDR(&messages[k].msg_hdr); c; c = CMSG_NXTHDR(&messages[k].msg_hdr, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TOS)
                tos = *CMSG_DATA(c);
        }
        onClientDatagram(batch.buffers[k].data(), messages[k].msg_len, batch.from[k], tos);
    }
}

void RelayStandIn::onClientDatagram(const unsigned char* packet, std::size_t length, const sockaddr_in& from, int tos)
{
    // 36 bytes is the shortest sealed packet: the 20-byte header and a 16-byte tag around an empty
    // plaintext.
    if (length < 36 || packet[0] != 0xCA || packet[1] != 0xFE || packet[2] != 0x04) {
        ++m_seen.rejected;
        return;
    }
    // Taken before the session lookup, because a first hello has no session yet.
    if (packet[3] == HelloKind) {
        onHello(Bytes(packet, packet + length), from, tos);
        return;
    }
    const Bytes sessionId(packet + 4, packet + 12);
    const auto found = m_sessions.find(sessionId);
    if (found == m_sessions.end()) {
        ++m_seen.rejected;
        return;
    }
    onSealed(found->second, packet, length, from);
}

void RelayStandIn::onHello(const Bytes& packet, const sockaddr_in& from, int tos)
{
    const Bytes sessionId(packet.begin() + 4, packet.begin() + 12);
    const Bytes ticket(packet.begin() + 20, packet.begin() + 76);
    const std::optional<Bytes> key = packet.size() == 92 ? m_mint.keyFor(ticket) : std::nullopt;
    // The header's session id must repeat bytes 8 to 15 of the ticket. The 16 bytes from 76 on are
    // a tag with no ciphertext before it: opening them proves that the sender holds the ticket's
    // key and that the header and ticket are unchanged.
    const bool matches = key && std::equal(sessionId.begin(), sessionId.end(), ticket.begin() + 8)
        && RelayCrypto::gcmOpen(*key, nonceFor(1, sequenceOf(packet)), Bytes(packet.begin(), packet.begin() + 76),
            Bytes(packet.begin() + 76, packet.end()));
    if (!matches) {
        ++m_seen.badHellos;
        return;
    }
    ++m_seen.hellos;
    m_seen.helloTos = tos;
    // Finds the session or makes it. A hello repeated from another address joins the session
    // already there, with its upstream socket, sequence numbers and other clients.
    Session& session = m_sessions[sessionId];
    if (session.upstream < 0) {
        session.sessionId = sessionId;
        session.upstream = udpSocket(m_address);
    }
    // A repeated hello with the same key keeps the opener it has.
    if (session.key != *key) {
        session.key = *key;
        session.opener = std::make_shared<GcmOpener>(*key);
    }
    rememberClient(session, from);
    // Refusing comes after the session is set up, since the refusal is sealed with the session's
    // key. It also goes before silence when both are set.
    if (m_refusing) {
        emit(seal(session, ControlKind, {1, 0}), from);
        return;
    }
    // Silence withholds just this acknowledgement; sealed packets of the session are handled as
    // usual.
    if (!m_silent)
        emit(seal(session, AckKind, {}), from);
}

// The 20 header bytes are the additional data and the rest is ciphertext and tag; the length check
// in onClientDatagram leaves at least the 16 bytes of the tag.
void RelayStandIn::onSealed(Session& session, const unsigned char* packet, std::size_t length, const sockaddr_in& from)
{
    const std::uint64_t sequence = sequenceAt(packet);
    const Bytes nonce = nonceFor(1, sequence);
    if (!session.opener || !session.opener->open(nonce.data(), packet, 20, packet + 20, length - 20, m_plaintext)) {
        ++m_seen.rejected;
        return;
    }
    // One buffer serves all packets, so its content lasts only until the next one is opened.
    const Bytes& plaintext = m_plaintext;
    // Learned after the tag has verified, so a packet without the key cannot add an address to
    // send answers to.
    rememberClient(session, from);
    switch (packet[3]) {
    case DataKind:
        if (plaintext.size() < 6) {
            ++m_seen.rejected;
        } else if (m_role == Role::Entry) {
            ++m_seen.wrapped;
            // The first six bytes name the exit relay. The rest is passed on untouched, as a
            // packet meant for that relay.
            const sockaddr_in exitRelay = endpointFrom(plaintext.data());
            ::sendto(session.upstream, plaintext.data() + 6, plaintext.size() - 6, 0,
                reinterpret_cast<const sockaddr*>(&exitRelay), sizeof exitRelay);
        } else {
            onExitData(session, sequence, plaintext);
        }
        break;
    case PingKind:
        ++m_seen.timePings;
        // The same plaintext goes back, and only to the address that asked, so each path can be
        // timed by itself.
        emit(seal(session, EchoKind, plaintext), from);
        break;
    case CloseKind:
        ++m_seen.closes;
        // Destroys the session, so the reference must not be used after this call.
        forget(session.sessionId);
        break;
    default:
        ++m_seen.rejected;
        break;
    }
}

void RelayStandIn::onExitData(Session& session, std::uint64_t sequence, const Bytes& plaintext)
{
    // The same exit packet comes once directly and once through every entry relay.
    if (!session.seenSequences.firstTime(sequence)) {
        // The sequence decides: the first copy to arrive is forwarded, whichever path it took, and
        // later ones are just counted.
        ++m_seen.duplicates;
        return;
    }
    // An all-zero address and port with no payload names no server, so nothing is forwarded.
    if (plaintext.size() == 6 && std::all_of(plaintext.begin(), plaintext.end(), [](unsigned char b) { return b == 0; })) {
        ++m_seen.keepalives;
        return;
    }
    ++m_seen.data;
    const sockaddr_in server = m_nat.real(endpointFrom(plaintext.data()));
    ::sendto(session.upstream, plaintext.data() + 6, plaintext.size() - 6, 0,
        reinterpret_cast<const sockaddr*>(&server), sizeof server);
}

void RelayStandIn::onUpstreamDatagram(Session& session)
{
    // Larger than any UDP payload, so no answer is cut short.
    Bytes buffer(70000);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t received
        = ::recvfrom(session.upstream, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    // An empty datagram is still an answer and goes on as six address bytes alone. Without a known
    // client there is nowhere to send it.
    if (received < 0 || session.clients.empty())
        return;
    buffer.resize(static_cast<std::size_t>(received));
    if (m_role == Role::Entry) {
        // An answer of the exit relay: wrapped for the way back.
        Bytes plaintext = addressBytes(from);
        plaintext.insert(plaintext.end(), buffer.begin(), buffer.end());
        // back() is the address learned last. A known address that sends again is not moved to the
        // end.
        emit(seal(session, AnswerKind, plaintext), session.clients.back());
        return;
    }
    Bytes plaintext = addressBytes(m_nat.seen(from));
    plaintext.insert(plaintext.end(), buffer.begin(), buffer.end());
    // Sealed once for all clients: the copies share one sequence number, so the receiver can tell
    // that they are the same packet.
    const Bytes packet = seal(session, AnswerKind, plaintext);
    for (const sockaddr_in& client : session.clients)
        emit(packet, client);
}

// Takes the next number of the session for each packet, so that no two packets of a session share
// a nonce.
Bytes RelayStandIn::seal(Session& session, unsigned char kind, const Bytes& plaintext)
{
    const std::uint64_t sequence = session.nextSequence++;
    Bytes packet = headerFor(kind, session.sessionId, sequence);
    const Bytes sealed = RelayCrypto::gcmSeal(session.key, nonceFor(2, sequence), packet, plaintext);
    packet.insert(packet.end(), sealed.begin(), sealed.end());
    return packet;
}

void RelayStandIn::emit(const Bytes& packet, const sockaddr_in& to)
{
    // Counts packets before any copying, so one drop also takes the duplicate and the forgeries
    // with it.
    if (m_faults.dropNext > 0) {
        --m_faults.dropNext;
        return;
    }
    const auto due = std::chrono::steady_clock::now() + m_faults.delay;
    const int copies = m_faults.duplicate ? 2 : 1;
    for (int i = 0; i < copies; ++i)
        m_outgoing.push_back({due, packet, to});
    // Two forgeries follow the genuine packet: one with a bit of its tag flipped, and one with the
    // first byte of the session id inverted. The receiver should accept neither.
    if (m_faults.forge) {
        Bytes brokenTag = packet;
        brokenTag.back() ^= 0x01;
        m_outgoing.push_back({due, brokenTag, to});
        Bytes otherSession = packet;
        otherSession[4] ^= 0xFF;
        m_outgoing.push_back({due, otherSession, to});
    }
    // Without a delay the packet is due already and leaves now instead of in the serving loop's
    // next round.
    flushDue();
}

// Sends from the front and stops at the first packet that is not due. A packet queued after the
// delay was shortened therefore still waits for those ahead of it.
void RelayStandIn::flushDue()
{
    const auto now = std::chrono::steady_clock::now();
    while (!m_outgoing.empty() && m_outgoing.front().due <= now) {
        Outgoing next = std::move(m_outgoing.front());
        m_outgoing.pop_front();
        // Swaps neighbours: the first packet is held, the second is sent, and the held one
        // follows, so A B C D leaves as B A D C. A held packet without a successor waits until
        // another one is due.
        if (m_faults.reorder && !m_held) {
            m_held = std::move(next);
            continue;
        }
        ::sendto(m_socket, next.packet.data(), next.packet.size(), 0, reinterpret_cast<const sockaddr*>(&next.to),
            sizeof next.to);
        ++m_seen.sentBack;
        if (m_held) {
            ::sendto(m_socket, m_held->packet.data(), m_held->packet.size(), 0,
                reinterpret_cast<const sockaddr*>(&m_held->to), sizeof m_held->to);
            ++m_seen.sentBack;
            m_held.reset();
        }
    }
}

// Keeps the addresses in the order they were first heard from, each once, so an exit relay answers
// once on every path.
void RelayStandIn::rememberClient(Session& session, const sockaddr_in& from)
{
    const bool known = std::any_of(session.clients.begin(), session.clients.end(),
        [&from](const sockaddr_in& c) { return sameEndpoint(c, from); });
    if (!known)
        session.clients.push_back(from);
}

// An unknown id is ignored. The id may be a reference into the session itself, as it is when
// onSealed calls, so it must not be read after the erase. Packets already queued for the session
// are still sent.
void RelayStandIn::forget(const Bytes& sessionId)
{
    const auto found = m_sessions.find(sessionId);
    if (found == m_sessions.end())
        return;
    ::close(found->second.upstream);
    m_sessions.erase(found);
}
