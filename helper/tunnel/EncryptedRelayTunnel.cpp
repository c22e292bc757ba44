/*
 * Carries game datagrams to an exit relay, sealed once for it and wrapped again for entry relays,
 * and hands the opened answers to the data sink. openPaths comes first: it fills m_paths, whose
 * index 0 is treated as the exit path and whose later indexes are entry paths, and the threads
 * then read that vector without a lock. Outgoing payloads pass through queueSend into a batch, the
 * caller's own or the locked shared one. Incoming datagrams go from receiveLoop through drain to
 * the exit or entry handler; an entry packet is opened first and its inner packet then takes the
 * exit road. Stopping means dropping the run flag, joining the threads, then close.
 */
#include "tunnel/EncryptedRelayTunnel.h"

#include "base/CrashDumpWriter.h"
#include "common/RealTimeBudget.h"
#include "packet/ByteOrder.h"
#include "report/StatusWord.h"
#include "tunnel/RelaySocket.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <arpa/inet.h>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace sluicer {

namespace {

// What the entry wrapping adds to an exit packet: its own header and tag, and
// the exit relay's address.
constexpr std::size_t WrapOverhead = RelayWire::Overhead + RelayWire::AddressSize;
// The longest packet queueSend can build: a full game payload inside an exit packet, inside an
// entry packet. makeBatch passes it on as the size for packets too long for a slot.
constexpr std::size_t LargestWrapped = WrapOverhead + RelayWire::Overhead + RelayWire::AddressSize
    + RelayWire::MaxGamePayload;
// Bounds the relay sockets alone; the wake descriptor is added after them, so poll sees at most 65
// entries.
constexpr std::size_t MaxPolledPaths = 64;
constexpr std::chrono::milliseconds PollFailurePause{5};
// The pause doubles from PollFailurePause: 1 failure gives 5 * 2 = 10 ms, 5 give 160 ms, and 6
// give 320 ms, cut to 250. The shift stops at 6, so a long run of failures cannot overflow it.
constexpr std::chrono::milliseconds LongestBackoff{250};

// Lays out 4 address bytes, then the port. deliver reads this layout back, and handleEntryPacket
// compares against it, so the three must change together.
void writeAddress(unsigned char* bytes, std::uint32_t address, std::uint16_t port)
{
    std::memcpy(bytes, &address, 4); // already in network order
    ByteOrder::store16(bytes + 4, port);
}

bool isQuietReceiveError(int error)
{
    // A connected UDP socket reports the relay's port-unreachable as
    // ECONNREFUSED on the next read: that reads as nothing, like no datagram.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNREFUSED;
}

} // namespace

// The flag, files, output and clock are held by reference and must outlive the tunnel, whose
// destructor may still use them.
EncryptedRelayTunnel::EncryptedRelayTunnel(RunFlag& runFlag, RunFiles& runFiles, HelperOutput& output,
    const Clock& clock, Options options)
    : m_runFlag(runFlag)
    , m_runFiles(runFiles)
    , m_output(output)
    , m_clock(clock)
    , m_options(options)
{
}

EncryptedRelayTunnel::EncryptedRelayTunnel(RunFlag& runFlag, RunFiles& runFiles, HelperOutput& output,
    const Clock& clock)
    : EncryptedRelayTunnel(runFlag, runFiles, output, clock, Options{})
{
}

EncryptedRelayTunnel::~EncryptedRelayTunnel()
{
    // Destroying a joinable std::thread terminates the process. The stop request has to precede
    // the joins, because stopThreads does not drop the flag itself.
    if (m_receiveThread.joinable() || m_timerThread.joinable()) {
        m_runFlag.requestStop();
        stopThreads();
    }
    close();
}

// Returns false on a refused session, a socket that fails to open, or an empty plan. Paths added
// before a failure stay in m_paths, while m_sharedSend stays unset, so tunnelSend does nothing.
bool EncryptedRelayTunnel::openPaths(RelayPlan plan)
{
    m_exitAddress = plan.exitAddress;
    m_exitPort = plan.exitPort;
    for (const RelayPathConfig& config : plan.paths) {
        auto path = std::make_unique<RelayPath>(config.serverId, config.isExit, config.address, config.port);
        if (!install(*path, config.session, config.lifetimeMs))
            return false;
        m_paths.push_back(std::move(path));
    }
    // Sockets are opened in a second pass, so a session refused in the first leaves no relay
    // socket open.
    for (const auto& path : m_paths) {
        platform::UniqueFd socket = RelaySocket::openConnected(path->address(), path->port());
        if (!socket.isValid())
            return false;
        // One marked socket is enough to report QoS as on; a failed marking does not fail the
        // opening.
        if (RelaySocket::markAsVoice(socket.get()) != RelaySocket::Marking::None)
            m_counters.setQosOn();
        path->setSocket(std::move(socket));
    }
    // Must follow the socket loop, since the batch takes a copy of the descriptors. A depth of 1
    // is enough because tunnelSend flushes after each payload.
    m_sharedSend = makeBatch(1);
    return !m_paths.empty();
}

bool EncryptedRelayTunnel::install(RelayPath& path, const SessionMaterial& session, std::int64_t lifetimeMs)
{
    const std::optional<RelayPath::Install> installed
        = path.install(session, lifetimeMs, m_clock.tickMillis(), m_clock.unixMicros());
    if (!installed)
        return false;
    if (*installed == RelayPath::Install::NewSession && path.serverId() != 0)
        m_output.errorLine("sessao " + std::to_string(path.serverId()) + ": " + (path.isExit() ? "saida" : "entrada"));
    return true;
}

void EncryptedRelayTunnel::startThreads()
{
    m_receiveThread = std::thread([this] { receiveLoop(); });
    if (m_options.runTimerThread)
        m_timerThread = std::thread([this] { timerLoop(); });
}

void EncryptedRelayTunnel::greetAll()
{
    for (std::size_t i = 0; i < m_paths.size(); ++i)
        sendHello(i);
}

// The acknowledgement may have arrived directly or wrapped through an entry relay:
// handleExitPacket marks the exit path in both cases.
bool EncryptedRelayTunnel::exitPathEstablished()
{
    return !m_paths.empty() && m_paths.front()->isAcknowledged();
}

// The search goes on after a match, so paths sharing a server id are all renewed. A hello follows
// only an accepted session, and an unknown id changes nothing.
void EncryptedRelayTunnel::renew(const SessionRenewal& renewal)
{
    for (std::size_t i = 0; i < m_paths.size(); ++i) {
        if (m_paths[i]->serverId() == renewal.serverId && install(*m_paths[i], renewal.session, renewal.lifetimeMs))
            sendHello(i);
    }
}

// Only joins. Unless the run flag has been dropped before, the receive thread keeps looping and
// the call does not return.
void EncryptedRelayTunnel::stopThreads()
{
    if (m_timerThread.joinable())
        m_timerThread.join();
    if (m_receiveThread.joinable())
        m_receiveThread.join();
}

// Goodbye to every relay, then the sockets, keys and tickets go.
void EncryptedRelayTunnel::close()
{
    // A close packet has no payload, so header and tag fill it.
    std::array<unsigned char, RelayWire::Overhead> packet{};
    for (const auto& path : m_paths) {
        if (path->socketFd() < 0)
            continue;
        const std::size_t length = path->seal(RelayWire::KindClose, nullptr, 0, packet.data());
        sendPacket(*path, packet.data(), length);
    }
    // A separate pass after the goodbyes, which still need each path's session and socket.
    for (const auto& path : m_paths) {
        path->closeSocket();
        path->closeSession();
    }
}

void EncryptedRelayTunnel::addStatistics(StatFields& fields) const
{
    fields.paths = m_counters.pathsText(m_paths.size());
    fields.rejected = m_counters.rejected();
    fields.qos = m_counters.isQosOn();
    fields.rtt = m_counters.roundTripMs();
}

void EncryptedRelayTunnel::sendHello(std::size_t index)
{
    RelayPath& path = *m_paths[index];
    if (path.socketFd() < 0)
        return;
    std::array<unsigned char, RelayWire::HelloSize> hello{};
    sendPacket(path, hello.data(), path.sealHello(hello.data(), m_clock.tickMillis()));
}

// MSG_DONTWAIT makes a full socket buffer cost the packet instead of stalling a capture thread. A
// length of 0, as from a seal that produced nothing, sends nothing.
void EncryptedRelayTunnel::sendPacket(const RelayPath& path, const unsigned char* packet, std::size_t length)
{
    // A failed send is not retried: the next keepalive or packet tries again.
    if (length > 0 && path.socketFd() >= 0)
        (void)::send(path.socketFd(), packet, length, MSG_DONTWAIT | MSG_NOSIGNAL);
}

std::unique_ptr<RelaySendBatch> EncryptedRelayTunnel::makeBatch(std::size_t depth) const
{
    std::vector<int> sockets;
    // Closed sockets are pushed too, so that index k in the batch stays path k.
    for (const auto& path : m_paths)
        sockets.push_back(path->socketFd());
    return std::make_unique<RelaySendBatch>(std::move(sockets), depth, LargestWrapped);
}

std::unique_ptr<RelaySendBatch> EncryptedRelayTunnel::makeSendBatch()
{
    return makeBatch(CaptureBatchDepth);
}

void EncryptedRelayTunnel::tunnelSend(std::uint32_t destination, std::uint16_t port, const unsigned char* payload,
    std::size_t length, int selector)
{
    if (!m_sharedSend)
        return;
    // Held through the flush: the sealed packet sits in the shared batch until then, and another
    // sender would overwrite it.
    const std::lock_guard guard(m_sharedSendLock);
    queueSend(*m_sharedSend, destination, port, payload, length, selector);
    m_sharedSend->flush();
}

// The exit packet is sealed in place in the exit path's slot, and copied once
// into each entry path's slot to be wrapped there.
void EncryptedRelayTunnel::queueSend(RelaySendBatch& batch, std::uint32_t destination, std::uint16_t port,
    const unsigned char* payload, std::size_t length, int selector)
{
    // The batch must have been made for this same path list, or its slot indexes would not match
    // m_paths. A payload over the limit is dropped, not split.
    if (length > RelayWire::MaxGamePayload || m_paths.empty() || batch.pathCount() != m_paths.size())
        return;
    const std::size_t exitLength = RelayWire::Overhead + RelayWire::AddressSize + length;
    // Judged by the wrapped size, the larger of the two, so one payload uses either slots on all
    // paths or the large buffers on all.
    const bool fits = exitLength + WrapOverhead <= RelaySendBatch::SlotSize;
    // An oversized packet is sent at once, so what is already queued goes first to keep the
    // sending order.
    if (batch.isFull() || !fits)
        batch.flush();
    unsigned char* exitPacket = fits ? batch.slot(0) : batch.largeExit();
    unsigned char* exitPlaintext = exitPacket + RelayWire::HeaderSize;
    writeAddress(exitPlaintext, destination, port);
    if (length > 0)
        std::memcpy(exitPlaintext + RelayWire::AddressSize, payload, length);
    RelayPath& exitPath = *m_paths.front();
    const std::size_t sealed
        = exitPath.seal(RelayWire::KindData, exitPlaintext, RelayWire::AddressSize + length, exitPacket);
    // Entry copies wrap this same exit packet, so without it there is nothing to send on any path.
    if (sealed == 0)
        return;
    const auto send = [&](std::size_t k, const unsigned char* packet, std::size_t packetLength) {
        if (fits)
            batch.queue(k, packetLength);
        else
            sendPacket(*m_paths[k], packet, packetLength);
    };
    // The exit packet is sealed whatever the selector, since entries carry it. With four paths,
    // selector -1 sends on 0 to 3; 0 sends here and matches no entry below; 2 skips this send and
    // wraps for path 2 alone.
    if (selector <= 0)
        send(0, exitPacket, sealed);
    for (std::size_t k = 1; k < m_paths.size(); ++k) {
        RelayPath& entry = *m_paths[k];
        if ((selector >= 0 && static_cast<std::size_t>(selector) != k) || entry.socketFd() < 0)
            continue;
        unsigned char* wrapped = fits ? batch.slot(k) : batch.largeWrapped();
        unsigned char* wrappedPlaintext = wrapped + RelayWire::HeaderSize;
        // The entry packet's plaintext starts with the exit relay's address, followed by the
        // complete sealed exit packet.
        writeAddress(wrappedPlaintext, m_exitAddress, m_exitPort);
        std::memcpy(wrappedPlaintext + RelayWire::AddressSize, exitPacket, sealed);
        const std::size_t wrappedLength
            = entry.sealIfLive(RelayWire::KindData, wrappedPlaintext, RelayWire::AddressSize + sealed, wrapped);
        // An entry without a live session loses its own copy; the remaining paths still get
        // theirs.
        if (wrappedLength == 0)
            continue;
        send(k, wrapped, wrappedLength);
    }
}

// --- Receiving --------------------------------------------------------------

void EncryptedRelayTunnel::receiveLoop()
{
    platform::CrashDumpWriter::prepareThread();
    RelayReceiveBatch batch(ReceiveBatchDepth, RelayWire::ReceiveBufferSize);
    std::vector<pollfd> watched;
    std::vector<std::size_t> owners;
    // Paths sharing a descriptor are polled once, under the first path's index. owners[i] is the
    // path behind watched[i].
    for (std::size_t i = 0; i < m_paths.size() && watched.size() < MaxPolledPaths; ++i) {
        const int fd = m_paths[i]->socketFd();
        const bool seen = std::any_of(watched.begin(), watched.end(), [fd](const pollfd& p) { return p.fd == fd; });
        if (fd < 0 || seen)
            continue;
        watched.push_back({fd, POLLIN, 0});
        owners.push_back(i);
    }
    // Goes last, so that the indexes of watched and owners agree. It ends a wait early on a stop,
    // and the loop condition does the rest.
    watched.push_back({m_runFlag.wakeFd(), POLLIN, 0});
    // The answers to the game wait on this thread's wake-up: it takes it in
    // real time, within a budget a flood cannot outlast.
    RealTimeBudget budget(m_options.realTimePolicy, m_clock);
    budget.begin();
    int failures = 0;
    while (m_runFlag.isRunning()) {
        const std::int64_t waitStarted = budget.beforeWait();
        const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(m_options.receiveWait.count()));
        budget.afterWait(waitStarted);
        // Also taken when a signal interrupts the poll. The pause keeps a lasting error from
        // spinning, and a stop cuts it short.
        if (ready < 0) {
            waitForStop(PollFailurePause);
            continue;
        }
        for (std::size_t i = 0; i < owners.size(); ++i) {
            // Any event counts, not just POLLIN: reading is what clears an error pending on a
            // socket, which would otherwise make the next poll return at once.
            if (watched[i].revents != 0)
                drain(owners[i], batch, failures);
        }
        // A socket that keeps failing must not spin a core.
        if (failures > 0)
            waitForStop(std::min(LongestBackoff, PollFailurePause * (1 << std::min(failures, 6))));
    }
    budget.end();
}

int EncryptedRelayTunnel::receiveDatagrams(int fd, mmsghdr* messages, unsigned count)
{
    return ::recvmmsg(fd, messages, count, MSG_DONTWAIT, nullptr);
}

// Each datagram is handled before the next read reuses its buffer. A read that
// fills the batch is followed by another: a burst is taken after one wake-up.
void EncryptedRelayTunnel::drain(std::size_t index, RelayReceiveBatch& batch, int& failures)
{
    const int fd = m_paths[index]->socketFd();
    const auto depth = static_cast<unsigned>(batch.depth());
    // With the full depth of 32, at most 8 * 32 = 256 datagrams are taken from one socket per
    // turn.
    for (int read = 0; read < DrainReads; ++read) {
        const int received = m_options.receive(fd, batch.messages(), depth);
        if (received < 0) {
            // Quiet errors neither raise nor clear the count. It is shared by all sockets, and a
            // successful read on one of them resets it.
            if (!isQuietReceiveError(errno))
                ++failures;
            return;
        }
        failures = 0;
        for (int k = 0; k < received; ++k) {
            const auto slot = static_cast<std::size_t>(k);
            if (index == 0)
                handleExitPacket(0, batch.packet(slot), batch.length(slot));
            else
                handleEntryPacket(index, batch.packet(slot), batch.length(slot));
        }
        // A partly filled batch means the queue ran empty, which saves a further read that would
        // find nothing.
        if (static_cast<unsigned>(received) < depth)
            return;
    }
}

// Step 1 of accepting: a relay's header, on a packet long enough to hold a tag.
bool EncryptedRelayTunnel::parseFromRelay(const unsigned char* packet, std::size_t length, RelayWire::Header& header)
{
    if (RelayWire::parseRelayHeader(packet, length, header) && header.type == RelayWire::FromRelay
        && length >= RelayWire::Overhead)
        return true;
    m_counters.countRejected();
    return false;
}

// `arrival` is the path the packet came by: 0 directly, k unwrapped from entry k. The exit path's
// session opens it either way, so copies by different roads meet in one replay check.
void EncryptedRelayTunnel::handleExitPacket(std::size_t arrival, unsigned char* packet, std::size_t length)
{
    RelayWire::Header header;
    if (!parseFromRelay(packet, length, header))
        return;
    RelayPath& exitPath = *m_paths.front();
    std::size_t plaintextLength = 0;
    switch (exitPath.accept(header, packet, length, plaintextLength)) {
    case RelayPath::Accepted::Yes:
        break;
    // Normal with several paths, so not a rejection: if a packet comes by path 2 and then by path
    // 0, path 2 is credited with the first and path 0 with the repeat.
    case RelayPath::Accepted::Repeat:
        m_counters.countRepeat(arrival);
        return;
    case RelayPath::Accepted::WrongSession:
    case RelayPath::Accepted::BadTag:
        m_counters.countRejected();
        return;
    }
    const unsigned char* plaintext = packet + RelayWire::HeaderSize;
    switch (header.kind) {
    case RelayWire::KindRelayData:
        m_counters.countFirst(arrival);
        deliver(plaintext, plaintextLength, arrival);
        break;
    case RelayWire::KindHelloAck:
        exitPath.acknowledge();
        break;
    case RelayWire::KindTimeEcho:
        // Only a direct echo times the exit relay; a wrapped one took a detour.
        if (arrival == 0)
            onTimeEcho(plaintext, plaintextLength);
        break;
    case RelayWire::KindControl:
        if (plaintextLength >= 1 && plaintext[0] == RelayWire::ControlRefused)
            onRefusal(0);
        break;
    default:
        break;
    }
}

void EncryptedRelayTunnel::handleEntryPacket(std::size_t index, unsigned char* packet, std::size_t length)
{
    RelayWire::Header header;
    if (!parseFromRelay(packet, length, header))
        return;
    RelayPath& entry = *m_paths[index];
    std::size_t plaintextLength = 0;
    // Repeats count as rejected here, unlike in handleExitPacket: an entry's packets are sealed
    // for that one path, so no second copy is expected from another.
    if (entry.accept(header, packet, length, plaintextLength) != RelayPath::Accepted::Yes) {
        m_counters.countRejected();
        return;
    }
    unsigned char* plaintext = packet + RelayWire::HeaderSize;
    switch (header.kind) {
    case RelayWire::KindRelayData: {
        std::array<unsigned char, RelayWire::AddressSize> exitRelay{};
        writeAddress(exitRelay.data(), m_exitAddress, m_exitPort);
        // The length is checked first, so the comparison stays within the plaintext. An inner
        // packet labelled with another source is not opened.
        if (plaintextLength < RelayWire::AddressSize
            || !std::equal(exitRelay.begin(), exitRelay.end(), plaintext)) {
            m_counters.countRejected();
            return;
        }
        // The inner packet is checked again from its header on, with the exit session. It is
        // opened in place, inside the same receive buffer.
        handleExitPacket(index, plaintext + RelayWire::AddressSize, plaintextLength - RelayWire::AddressSize);
        break;
    }
    case RelayWire::KindHelloAck:
        entry.acknowledge();
        break;
    case RelayWire::KindControl:
        if (plaintextLength >= 1 && plaintext[0] == RelayWire::ControlRefused)
            onRefusal(index);
        break;
    default:
        break;
    }
}

// Runs on the receive thread. The sink's payload pointer leads into a buffer that the next read
// reuses, so it is good only during the call. A plaintext holding just the address reaches the
// sink with length 0.
void EncryptedRelayTunnel::deliver(const unsigned char* plaintext, std::size_t length, std::size_t arrival)
{
    if (length < RelayWire::AddressSize || !m_sink)
        return;
    std::uint32_t source = 0;
    std::memcpy(&source, plaintext, 4);
    const std::uint16_t port = ByteOrder::load16(plaintext + 4);
    m_sink(source, port, plaintext + RelayWire::AddressSize, length - RelayWire::AddressSize, arrival);
}

void EncryptedRelayTunnel::onTimeEcho(const unsigned char* plaintext, std::size_t length)
{
    if (length != RelayWire::TimePingSize)
        return;
    const std::int64_t roundTrip = RelayWire::echoRoundTripMs(ByteOrder::load64(plaintext), m_clock.unixMicros());
    // A negative result is dropped and the last good round trip stays.
    if (roundTrip >= 0)
        m_counters.setRoundTripMs(roundTrip);
}

void EncryptedRelayTunnel::fatalStop(std::string_view word)
{
    // Only the first fatal word is reported; later callers leave at once. The word is written
    // before the stop is requested, so it is in place when the run winds down.
    if (!m_runFlag.markFatal())
        return;
    m_output.errorLine(word);
    m_runFiles.writeStatusWord(word);
    m_runFlag.requestStop();
}

// A sleep that a stop cuts short. The poll result is ignored because the flag alone decides: true
// means the run is ending.
bool EncryptedRelayTunnel::waitForStop(std::chrono::milliseconds timeout)
{
    pollfd wake{m_runFlag.wakeFd(), POLLIN, 0};
    ::poll(&wake, 1, static_cast<int>(timeout.count()));
    return !m_runFlag.isRunning();
}

} // namespace sluicer
