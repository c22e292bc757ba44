/*
 * Plays the relay's end of one encrypted TCP stream: it checks the proxy's hello against the mint,
 * connects to the destination sealed inside, answers with a sealed reply and then carries bytes
 * both ways. run() takes these steps in order, and each needs what the one before left behind: the
 * hello gives the session key, the reply derives the two stream keys, and the frames need those.
 * Going up, frames are opened and their payload queued for the destination; going down, what the
 * destination sends is sealed into frames and queued for the proxy. Switches on the server choose
 * the faults to play, and each poll also watches the wake descriptor so that the stream can be
 * stopped.
 */
#include "RelayStream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = RelayCrypto::Bytes;
using Fault = RelayStreamServer::ReplyFault;
using FrameFault = RelayStreamServer::FrameFault;

// 20 bytes of header, 56 of ticket, 16 of client nonce, 6 of sealed destination and 16 of tag.
constexpr std::size_t HelloSize = 114;
// 20 bytes of header, 16 of server nonce and 16 of tag.
constexpr std::size_t ReplySize = 52;
// One kind byte and up to 16384 bytes of payload. ReadChunk is that same 16384, so one read from
// the destination always fits one frame.
constexpr std::size_t MaxPlaintext = 16385;
constexpr std::size_t TagSize = 16;
constexpr std::size_t ReadChunk = 16384;
// Past this much waiting for a socket the other side is not read: back-pressure.
constexpr std::size_t BufferLimit = 256 * 1024;
constexpr int ConnectTimeoutMs = 5000;
// How soon a running stream sees a changed switch.
constexpr int SwitchCheckMs = 20;
// Far within any frame limit the tests set, while a whole frame takes seconds.
constexpr int DribbleGapMs = 150;

// The range is not checked: callers make sure that from + count lies within the bytes.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
        bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Built into fresh storage: appending to a short vector trips GCC 12's
// bounds warning on the reallocation.
Bytes concat(const Bytes& first, const Bytes& second)
{
    Bytes joined(first.size() + second.size());
    std::copy(first.begin(), first.end(), joined.begin());
    std::copy(second.begin(), second.end(), joined.begin() + static_cast<std::ptrdiff_t>(first.size()));
    return joined;
}

// Twelve bytes, of which the last eight are the first half of the 16-byte nonce. The hello uses
// prefix 3 and the reply 4, which keeps them apart under the one session key.
Bytes handshakeNonce(unsigned char prefix, const Bytes& nonce16)
{
    return concat(Bytes{0, 0, 0, prefix}, slice(nonce16, 0, 8));
}

// Carries no direction: both directions count with the same nonces, which works because each has a
// key of its own.
Bytes frameNonce(std::uint64_t counter)
{
    Bytes nonce{0, 0, 0, 0};
    for (int shift = 56; shift >= 0; shift -= 8)
        nonce.push_back(static_cast<unsigned char>(counter >> shift));
    return nonce;
}

// Both ends must join the label, client nonce and server nonce in this order to reach the same
// key. The nonces make the keys differ between streams of one session, and the direction text
// makes them differ between the two ways.
Bytes streamKey(const Bytes& sessionKey, const char* direction, const Bytes& clientNonce, const Bytes& serverNonce)
{
    const std::string label = std::string("zq-tcp-v1") + direction;
    const Bytes message = concat(concat(Bytes(label.begin(), label.end()), clientNonce), serverNonce);
    return RelayCrypto::hmacSha256(sessionKey, message);
}

std::string destinationText(const sockaddr_in& at)
{
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &at.sin_addr, address, sizeof address);
    return std::string(address) + ":" + std::to_string(ntohs(at.sin_port));
}

// Reads errno, so it has to be asked before another call can change it.
bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace

void RelayStream::Outgoing::append(const Bytes& more)
{
    // Space is reclaimed only when the queue is empty or more than BufferLimit has gone out, so
    // the waiting bytes are not moved at each append. With 300000 of 310000 bytes sent, the last
    // 10000 move to the front and sent returns to 0.
    if (sent > 0 && sent == bytes.size()) {
        bytes.clear();
        sent = 0;
    } else if (sent > BufferLimit) {
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(sent));
        sent = 0;
    }
    bytes.insert(bytes.end(), more.begin(), more.end());
}

RelayStream::RelayStream(RelayStreamServer& server, const TicketMint& mint, int client, int wake)
    : m_server(server)
    , m_mint(mint)
    , m_client(client)
    , m_wake(wake)
{
}

// The stream owns the client socket it was given and the upstream one it opened. The wake
// descriptor is not closed here; it stays the caller's.
RelayStream::~RelayStream()
{
    if (m_upstream >= 0)
        ::close(m_upstream);
    ::close(m_client);
}

// Runs the whole stream on the calling thread and returns when it is over; the sockets stay open
// until the destructor. A hello cut short is counted in readHello(), a complete but wrong one
// here.
void RelayStream::run()
{
    Bytes hello;
    if (!readHello(hello))
        return;
    if (!acceptHello(hello)) {
        m_server.record([](RelayStreamServer::Counters& counters) { ++counters.badHellos; });
        return;
    }
    if (!connectDestination()) {
        m_server.record([](RelayStreamServer::Counters& counters) { ++counters.unreachable; });
        return;
    }
    // Notes the address the hello named, not the one realDestination() turned it into.
    m_server.noteDestination(destinationText(m_destination));
    m_server.record([](RelayStreamServer::Counters& counters) { ++counters.streams; });
    // Looked at only after the connect, so an unanswered stream still counts as a stream and its
    // destination is noted.
    if (m_server.switches().noReply) {
        // Holds the stream open, unanswered, until the proxy gives up.
        Bytes ignored(ReadChunk);
        while (waitFor(m_client, POLLIN, -1) && ::recv(m_client, ignored.data(), ignored.size(), 0) > 0) {
        }
        return;
    }
    if (!sendReply())
        return;
    relay();
}

// False when the proxy closed or the stand-in stops first; a close after some
// but not all of the hello is a bad hello.
bool RelayStream::readHello(Bytes& hello)
{
    hello.resize(HelloSize);
    std::size_t got = 0;
    while (got < HelloSize) {
        if (!waitFor(m_client, POLLIN, -1))
            return false;
        // Asks for no more than the rest of the hello, so frames sent right behind it stay in the
        // socket for onClientReadable().
        const ssize_t n = ::recv(m_client, hello.data() + got, HelloSize - got, 0);
        if (n < 0 && wouldBlock())
            continue;
        if (n <= 0) {
            if (got > 0)
                m_server.record([](RelayStreamServer::Counters& counters) { ++counters.badHellos; });
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool RelayStream::acceptHello(const Bytes& hello)
{
    if (hello[0] != 0xCA || hello[1] != 0xFE || hello[2] != 0x04 || hello[3] != 0x10)
        return false;
    // The sequence field of a hello must be all zero.
    if (std::any_of(hello.begin() + 12, hello.begin() + 20, [](unsigned char b) { return b != 0; }))
        return false;
    const Bytes ticket = slice(hello, 20, 56);
    const std::optional<Bytes> key = m_mint.keyFor(ticket);
    // The id in the header must be the one in the ticket, bytes 8 to 15, or a valid ticket could
    // be presented under another session's id.
    if (!key || !std::equal(hello.begin() + 4, hello.begin() + 12, ticket.begin() + 8))
        return false;
    m_clientNonce = slice(hello, 76, 16);
    // The first 92 bytes are authenticated as they stand, and the last 22 are the six sealed bytes
    // and the tag. Opening therefore yields exactly six bytes, which the indexing below relies on.
    const std::optional<Bytes> destination = RelayCrypto::gcmOpen(
        *key, handshakeNonce(3, m_clientNonce), slice(hello, 0, 92), slice(hello, 92, 6 + TagSize));
    if (!destination)
        return false;
    m_sessionId = slice(hello, 4, 8);
    m_sessionKey = *key;
    m_destination.sin_family = AF_INET;
    // The address is copied byte by byte because it is already in network order. The port is put
    // together first: bytes 0x1B and 0x58 make 7000, which htons turns back.
    std::copy_n(destination->begin(), 4, reinterpret_cast<unsigned char*>(&m_destination.sin_addr.s_addr));
    m_destination.sin_port = htons(static_cast<std::uint16_t>(((*destination)[4] << 8) | (*destination)[5]));
    return true;
}

bool RelayStream::connectDestination()
{
    const sockaddr_in real = m_server.realDestination(m_destination);
    m_upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_upstream < 0)
        return false;
    // The socket does not block, so EINPROGRESS is the usual answer and not a failure.
    if (::connect(m_upstream, reinterpret_cast<const sockaddr*>(&real), sizeof real) != 0 && errno != EINPROGRESS)
        return false;
    if (!waitFor(m_upstream, POLLOUT, ConnectTimeoutMs))
        return false;
    // Being writable only says that the attempt has ended; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(m_upstream, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Faults come in two groups. Those in the switch change a header field before sealing, so the tag
// is valid and only a check of that field can catch them. ServerNonce and Tag change the bytes
// after sealing, so the tag no longer fits.
Bytes RelayStream::buildReply(Fault fault)
{
    Bytes reply = concat(concat(concat(Bytes{0xCA, 0xFE, 0x84, 0x90}, m_sessionId), Bytes(8, 0)), m_serverNonce);
    switch (fault) {
    case Fault::Magic:
        reply[1] = 0xFF;
        break;
    case Fault::Type:
        reply[2] = 0x04;
        break;
    case Fault::Kind:
        reply[3] = 0x10;
        break;
    case Fault::Sequence:
        // Byte 19 is the last of the eight sequence bytes, so the sequence becomes 1 instead of 0.
        reply[19] = 1;
        break;
    case Fault::SessionId:
        reply[4] ^= 0x01;
        break;
    default:
        break;
    }
    // The client nonce is authenticated but not sent back, which ties the reply to this one hello.
    const Bytes tag = RelayCrypto::gcmSeal(m_sessionKey, handshakeNonce(4, m_serverNonce),
        concat(slice(reply, 0, 36), m_clientNonce), {});
    reply = concat(reply, tag);
    // Byte 27 is the eighth byte of the nonce, the last one that enters the handshake nonce.
    // m_serverNonce keeps the true value, from which the keys were made.
    if (fault == Fault::ServerNonce)
        reply[27] ^= 0x80;
    if (fault == Fault::Tag)
        reply[ReplySize - 1] ^= 0x01;
    return reply;
}

bool RelayStream::sendReply()
{
    const RelayStreamServer::Switches switches = m_server.switches();
    m_serverNonce = m_server.nextServerNonce();
    // The keys have to exist before the greeting below is sealed, and the server nonce before the
    // keys.
    m_upKey = streamKey(m_sessionKey, "c2s", m_clientNonce, m_serverNonce);
    m_downKey = streamKey(m_sessionKey, "s2c", m_clientNonce, m_serverNonce);
    Bytes reply = buildReply(switches.replyFault);
    if (!switches.frameWithReply.empty()) {
        const Bytes greeting(switches.frameWithReply.begin(), switches.frameWithReply.end());
        // Uses up a downward counter value, so later frames follow on from it. It does not pass
        // through sendDown(), so it neither adds to bytesDown nor sets off a frame fault.
        reply = concat(reply, sealFrame(concat(Bytes{0}, greeting)));
    }
    if (!switches.replyByteByByte)
        return writeAll(reply);
    // Without this the kernel could gather the single bytes into larger segments.
    const int on = 1;
    ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    for (const unsigned char byte : reply) {
        if (!writeAll(Bytes{byte}))
            return false;
        // Lets each byte leave as a segment of its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RelayStream::relay()
{
    for (;;) {
        const bool stopReading = m_server.switches().stopReading;
        // Bytes for one side are read only while the other side's queue is below the limit, so a
        // slow receiver holds up its sender instead of growing the queue.
        const bool readClient = !m_clientClosed && !stopReading && m_toUpstream.waiting() < BufferLimit;
        const bool readUpstream = !m_upstreamClosed && m_toClient.waiting() < BufferLimit;
        const auto clientEvents = static_cast<short>((readClient ? POLLIN : 0) | (m_toClient.waiting() ? POLLOUT : 0));
        const auto upstreamEvents
            = static_cast<short>((readUpstream ? POLLIN : 0) | (m_toUpstream.waiting() ? POLLOUT : 0));
        // A socket with nothing asked of it stays out, so its hang-up cannot spin the loop.
        pollfd watched[3] = {
            {m_wake, POLLIN, 0},
            {clientEvents ? m_client : -1, clientEvents, 0},
            {upstreamEvents ? m_upstream : -1, upstreamEvents, 0},
        };
        ::poll(watched, 3, SwitchCheckMs);
        if (watched[0].revents != 0)
            return;
        // The readClient test is needed because poll reports hang-ups and errors even when only
        // POLLOUT was asked for.
        if ((watched[1].revents & (POLLIN | POLLHUP | POLLERR)) && readClient && onClientReadable() == Step::Done)
            return;
        if ((watched[2].revents & (POLLIN | POLLHUP | POLLERR)) && readUpstream && onUpstreamReadable() == Step::Done)
            return;
        // The cut is tested first, so what is still queued is given up; sendDown() has already
        // flushed what it could of the half frame.
        if (m_cut || !flush(m_client, m_toClient) || !flush(m_upstream, m_toUpstream))
            return;
        // A side that closed gets the other's close once its queue is out.
        if (m_clientClosed && m_toUpstream.waiting() == 0)
            ::shutdown(m_upstream, SHUT_WR);
        // A close is passed on one way at a time: the other direction keeps running until it has
        // closed too.
        if (m_upstreamClosed && m_toClient.waiting() == 0) {
            ::shutdown(m_client, SHUT_WR);
            if (m_clientClosed)
                return;
        }
    }
}

RelayStream::Step RelayStream::onClientReadable()
{
    if (m_receivedAt > 0 && m_receivedAt == m_received.size()) {
        m_received.clear();
        m_receivedAt = 0;
    }
    const std::size_t before = m_received.size();
    // Makes room for a full chunk and then shrinks to what arrived, which is nothing when recv
    // fails.
    m_received.resize(before + ReadChunk);
    const ssize_t n = ::recv(m_client, m_received.data() + before, ReadChunk, 0);
    m_received.resize(before + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0)
        return wouldBlock() ? Step::Going : Step::Done;
    if (n == 0) {
        // openFrames() takes every whole frame, so bytes left over here mean a close in the middle
        // of one. A close on a frame boundary is a clean one.
        if (m_receivedAt != m_received.size()) {
            m_server.record([](RelayStreamServer::Counters& counters) { ++counters.brokenStreams; });
            return Step::Done;
        }
        m_server.record([](RelayStreamServer::Counters& counters) { ++counters.cleanCloses; });
        m_clientClosed = true;
        return Step::Going;
    }
    return openFrames();
}

RelayStream::Step RelayStream::openFrames()
{
    while (m_received.size() - m_receivedAt >= 2) {
        // The length counts the plaintext only. For a kind byte and two bytes of payload it is 3,
        // and the frame takes 2 + 3 + 16 = 21 bytes.
        const std::size_t length = (std::size_t{m_received[m_receivedAt]} << 8) | m_received[m_receivedAt + 1];
        // Checked before the rest has arrived, so a bad length ends the stream at once instead of
        // waiting for bytes that may not come.
        if (length < 1 || length > MaxPlaintext) {
            m_server.record([](RelayStreamServer::Counters& counters) { ++counters.brokenStreams; });
            return Step::Done;
        }
        if (m_received.size() - m_receivedAt < length + 2 + TagSize)
            break;
        // The counter is not sent but counted on both sides, so a repeated, missing or reordered
        // frame does not open.
        const std::optional<Bytes> plaintext = RelayCrypto::gcmOpen(m_upKey, frameNonce(m_upCounter),
            slice(m_received, m_receivedAt, 2), slice(m_received, m_receivedAt + 2, length + TagSize));
        m_receivedAt += length + 2 + TagSize;
        if (!plaintext || onFrame(*plaintext) == Step::Done) {
            m_server.record([](RelayStreamServer::Counters& counters) { ++counters.brokenStreams; });
            return Step::Done;
        }
        ++m_upCounter;
    }
    if (m_receivedAt > BufferLimit) {
        m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(m_receivedAt));
        m_receivedAt = 0;
    }
    return Step::Going;
}

RelayStream::Step RelayStream::onFrame(const Bytes& plaintext)
{
    // openFrames() refuses a length of 0, so there is always a kind byte. A data frame holding
    // nothing else is accepted and queues nothing.
    if (plaintext[0] == 0) {
        m_toUpstream.append(slice(plaintext, 1, plaintext.size() - 1));
        m_server.record([&](RelayStreamServer::Counters& counters) { counters.bytesUp += plaintext.size() - 1; });
        return Step::Going;
    }
    // Apart from data, the only kind taken is 1, a renewal: the kind byte and a 56-byte ticket, 57
    // in all.
    if (plaintext[0] != 1 || plaintext.size() != 57)
        return Step::Done;
    const Bytes blob = slice(plaintext, 1, 56);
    // The new ticket must be the mint's and name the stream's own session. The renewal is only
    // counted; the stream keeps its keys and counters.
    if (!m_mint.keyFor(blob) || !std::equal(m_sessionId.begin(), m_sessionId.end(), blob.begin() + 8))
        return Step::Done;
    m_server.record([](RelayStreamServer::Counters& counters) { ++counters.renewals; });
    return Step::Going;
}

RelayStream::Step RelayStream::onUpstreamReadable()
{
    Bytes chunk(ReadChunk);
    const ssize_t n = ::recv(m_upstream, chunk.data(), chunk.size(), 0);
    if (n < 0)
        return wouldBlock() ? Step::Going : Step::Done;
    if (n == 0) {
        // Only marked here; relay() shuts down the proxy's side once the queued frames are out.
        m_upstreamClosed = true;
        return Step::Going;
    }
    chunk.resize(static_cast<std::size_t>(n));
    sendDown(chunk);
    return Step::Going;
}

void RelayStream::sendDown(const Bytes& payload)
{
    // A stalled stream goes on reading from the destination but discards what it reads, so the
    // proxy just sees silence.
    if (m_stalled)
        return;
    const Bytes plaintext = concat(Bytes{0}, payload);
    m_server.record([&](RelayStreamServer::Counters& counters) { counters.bytesDown += payload.size(); });
    const RelayStreamServer::Switches switches = m_server.switches();
    // The flag is cleared only once a fault is played, so a fault switched on later strikes the
    // next frame, even if sound frames went before it.
    if (!m_firstDownFrame || switches.frameFault == FrameFault::None) {
        m_toClient.append(sealFrame(plaintext));
        return;
    }
    m_firstDownFrame = false;
    switch (switches.frameFault) {
    case FrameFault::RenewalToProxy:
        // Sealed correctly and for this very session, so nothing but its kind and direction tells
        // it from a proper frame. The payload follows as the next frame.
        m_toClient.append(sealFrame(concat(Bytes{1}, m_mint.issue(0, 0, 600, m_sessionId).ticket)));
        m_toClient.append(sealFrame(plaintext));
        break;
    case FrameFault::RepeatCounter: {
        // Sealed once and queued twice: the second copy carries a counter value the proxy has
        // already used.
        const Bytes frame = sealFrame(plaintext);
        m_toClient.append(frame);
        m_toClient.append(frame);
        break;
    }
    case FrameFault::BadLength: {
        // Nothing is sealed, so no counter value is used up; the header is followed by 16 filler
        // bytes and the payload is left out. A badLength of 16386, one above MaxPlaintext, gives
        // 0x40 0x02.
        const Bytes header{static_cast<unsigned char>(switches.badLength >> 8),
            static_cast<unsigned char>(switches.badLength & 0xFF)};
        m_toClient.append(concat(header, Bytes(TagSize, 0x5A)));
        break;
    }
    case FrameFault::CloseMidFrame:
    case FrameFault::StallMidFrame: {
        const Bytes frame = sealFrame(plaintext);
        // Five bytes of payload make a frame of 2 + 6 + 16 = 24 bytes, of which 12 go out. The
        // flush has to happen here, because relay() returns on a cut before it flushes.
        m_toClient.append(slice(frame, 0, frame.size() / 2));
        flush(m_client, m_toClient);
        (switches.frameFault == FrameFault::CloseMidFrame ? m_cut : m_stalled) = true;
        break;
    }
    case FrameFault::DribbleFrame:
        dribble(sealFrame(plaintext));
        m_stalled = true;
        break;
    case FrameFault::None:
        break;
    }
}

// Each byte in a segment of its own, until the proxy gives up or the stand-in stops.
void RelayStream::dribble(const Bytes& frame)
{
    const int on = 1;
    ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!flush(m_client, m_toClient))
        return;
    for (const unsigned char byte : frame) {
        // The poll is both the gap and the stop check: 0 means that 150 ms passed quietly. The
        // thread stays here meanwhile, so nothing is relayed; a frame of 24 bytes takes about 3.6
        // seconds.
        pollfd wake{m_wake, POLLIN, 0};
        if (!writeAll(Bytes{byte}) || ::poll(&wake, 1, DribbleGapMs) != 0)
            return;
    }
}

Bytes RelayStream::sealFrame(const Bytes& plaintext)
{
    const Bytes length{static_cast<unsigned char>(plaintext.size() >> 8),
        static_cast<unsigned char>(plaintext.size() & 0xFF)};
    // Each call uses up a counter value, so frames must be queued in the order they were sealed.
    // The two length bytes travel in the clear but are authenticated: 300 becomes 0x01 0x2C.
    const Bytes sealed = RelayCrypto::gcmSeal(m_downKey, frameNonce(m_downCounter++), length, plaintext);
    return concat(length, sealed);
}

// Sends what the socket takes now. True may still leave bytes waiting when the socket is full;
// false means that it failed.
bool RelayStream::flush(int fd, Outgoing& out)
{
    while (out.waiting() > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
        // which would end the whole process.
        const ssize_t n = ::send(fd, out.bytes.data() + out.sent, out.waiting(), MSG_NOSIGNAL);
        if (n < 0)
            return wouldBlock();
        out.sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool RelayStream::writeAll(const Bytes& bytes)
{
    Outgoing out;
    out.append(bytes);
    while (out.waiting() > 0) {
        if (!flush(m_client, out))
            return false;
        if (out.waiting() > 0 && !waitFor(m_client, POLLOUT, -1))
            return false;
    }
    return true;
}

// False when the stand-in stops, the time ran out or the socket failed.
bool RelayStream::waitFor(int fd, short events, int timeoutMs)
{
    // The wake descriptor comes before the socket: once it is readable the wait fails even if the
    // socket is ready too. It is not read here, so later waits fail as well. A timeout of -1 waits
    // without limit.
    pollfd watched[2] = {{m_wake, POLLIN, 0}, {fd, events, 0}};
    if (::poll(watched, 2, timeoutMs) <= 0 || watched[0].revents != 0)
        return false;
    if (watched[1].revents & POLLNVAL)
        return false;
    // An error or hang-up still lets a read see the bytes before it.
    return (watched[1].revents & (events | POLLHUP | POLLERR)) != 0
        && !((events & POLLOUT) && (watched[1].revents & POLLERR));
}
