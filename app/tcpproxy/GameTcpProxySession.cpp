/*
 * Carries one game connection through a relay stream: asks the local query server for the
 * destination, connects to the relay, runs the handshake, then moves bytes both ways as sealed
 * frames until one side ends. Socket signals lead from stage to stage, and m_relaySocket,
 * m_established and m_closed tell which one holds. Each pump is driven by new data on its source
 * and by written bytes on its target, so one stopped by back-pressure resumes. The scratch buffers
 * belong to the worker, so no step may rely on what an earlier one left there.
 */
#include "tcpproxy/GameTcpProxySession.h"

#include "common/RandomBytes.h"
#include "relaystream/StreamCrypto.h"
#include "relaystream/StreamFrames.h"
#include "relaystream/StreamHandshake.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <openssl/crypto.h>

#include <cstring>
#include <sys/socket.h>

namespace {

// Reading stops while this much waits to be written on the other side.
constexpr qint64 BackPressureBytes = 524288;
constexpr qint64 QueryAnswerSize = 6;
constexpr auto ReplySize = static_cast<qint64>(StreamProtocol::ReplySize);
using StreamProtocol::DataFrame;
using StreamProtocol::RenewalFrame;

// Qt writes what was queued on its next pass through the event loop; a game
// waits for every byte of a round trip, so what a pump queued goes out now.
// The socket's bytesWritten may run a pump again from here.
void sendNow(QTcpSocket& socket)
{
    if (socket.bytesToWrite() > 0)
        socket.flush();
}

// At the bound even after writing what the kernel takes now. Flushing first
// matters: a flush inside a bytesWritten handler signals nothing, so a pump
// that stopped at the bound without it could wait for a signal that never
// comes.
bool isPressed(QTcpSocket& socket)
{
    if (socket.bytesToWrite() < BackPressureBytes)
        return false;
    sendNow(socket);
    return socket.bytesToWrite() >= BackPressureBytes;
}

// Closing with a zero linger sends a reset: a session that fails must not
// look to the game like a server that ended in order.
void resetOnClose(QTcpSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return;
    const linger now{1, 0};
    ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

} // namespace

GameTcpProxy::Session::ReceiveBuffer::ReceiveBuffer()
    : m_bytes(std::make_unique<unsigned char[]>(Capacity))
{
}

unsigned char* GameTcpProxy::Session::ReceiveBuffer::readSpace()
{
    // The pump reads only when its leftover is an incomplete frame, so after the move a full
    // ReadSize fits behind it, provided that part is no longer than MaxFrameSize. Ten unread bytes
    // end up at offsets 0 to 9 with m_end at 10. The ranges can overlap, hence memmove.
    if (Capacity - m_end < ReadSize) {
        std::memmove(m_bytes.get(), m_bytes.get() + m_begin, size());
        m_end -= m_begin;
        m_begin = 0;
    }
    return m_bytes.get() + m_end;
}

void GameTcpProxy::Session::ReceiveBuffer::consume(std::size_t count)
{
    m_begin += count;
    if (m_begin == m_end)
        m_begin = m_end = 0;
}

GameTcpProxy::Session::Session(Worker& worker, QTcpSocket* gameSocket, QObject* holder)
    : QObject(holder)
    , m_worker(worker)
    , m_gameSocket(gameSocket)
{
    // Takes the socket over from the server, which the worker's reset() deletes before the
    // sessions.
    m_gameSocket->setParent(this);
    Worker::tuneSocket(*m_gameSocket);
    ++m_worker.proxy().m_accepted;
    ++m_worker.proxy().m_active;
    // Bytes the game sent before closing are pumped first, as its side counts as ended only once
    // they are read. Before the handshake the pump does nothing, and unread bytes keep the session
    // going.
    const auto onGameGone = [this] {
        pumpGameToRelay();
        checkClosed();
    };
    connect(m_gameSocket, &QTcpSocket::disconnected, this, onGameGone);
    connect(m_gameSocket, &QTcpSocket::errorOccurred, this, onGameGone);
}

GameTcpProxy::Session::~Session()
{
    // The sockets die after this body and may still signal while they do.
    m_closed = true;
    wipeSessionKey();
    GameTcpProxy& proxy = m_worker.proxy();
    --proxy.m_active;
    // Failed means never established, whether refused, timed out or stopped early; an abort after
    // the handshake is not counted.
    if (m_established)
        proxy.removeDestination(m_destination);
    else
        ++proxy.m_failed;
}

void GameTcpProxy::Session::queryDestination()
{
    if (!m_worker.options().isTrustedGameClient(*m_gameSocket)) {
        abort();
        return;
    }
    m_querySocket = new QTcpSocket(this);
    connect(m_querySocket, &QTcpSocket::connected, this, [this] { onQueryConnected(); });
    connect(m_querySocket, &QTcpSocket::readyRead, this, [this] { onQueryReply(); });
    // A server that answers and closes at once also raises an error, so a waiting answer is read
    // first. The session ends only if that did not start the relay connection.
    connect(m_querySocket, &QTcpSocket::errorOccurred, this, [this] {
        onQueryReply();
        if (m_relaySocket == nullptr)
            abort();
    });
    QTimer::singleShot(m_worker.options().queryLimit, this, [this] {
        if (m_relaySocket == nullptr)
            abort();
    });
    m_querySocket->connectToHost(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(m_worker.queryPort()));
}

void GameTcpProxy::Session::onQueryConnected()
{
    if (m_closed)
        return;
    // Our game's port goes only to a server we trust with the answer.
    m_queryTrusted = m_worker.options().isTrustedQueryServer(*m_querySocket);
    if (!m_queryTrusted) {
        abort();
        return;
    }
    // High byte first: game port 50000 is 0xC350 and goes out as 0xC3, 0x50.
    const quint16 gamePort = m_gameSocket->peerPort();
    const char request[2] = {static_cast<char>(gamePort >> 8), static_cast<char>(gamePort & 0xFF)};
    m_querySocket->write(request, sizeof request);
}

void GameTcpProxy::Session::onQueryReply()
{
    if (m_closed || m_relaySocket != nullptr || !m_queryTrusted || m_querySocket->bytesAvailable() < QueryAnswerSize)
        return;
    unsigned char answer[QueryAnswerSize];
    if (m_querySocket->read(reinterpret_cast<char*>(answer), QueryAnswerSize) != QueryAnswerSize) {
        abort();
        return;
    }
    // The bytes 0A 00 00 05 01 BB give address 0x0A000005 and port 1 * 256 + 187 = 443.
    const std::uint32_t address = (std::uint32_t{answer[0]} << 24) | (std::uint32_t{answer[1]} << 16)
        | (std::uint32_t{answer[2]} << 8) | answer[3];
    const auto port = static_cast<std::uint16_t>((answer[4] << 8) | answer[5]);
    // Six zero bytes: sluicer does not know the connection.
    if (address == 0 || port == 0) {
        abort();
        return;
    }
    m_destination = QHostAddress(address).toString() + QLatin1Char(':') + QString::number(port);
    connectRelay(address, port);
}

void GameTcpProxy::Session::connectRelay(std::uint32_t address, std::uint16_t port)
{
    // Read now and not when the game connected, so a renewal that arrived during the query is
    // used.
    const TunnelTicket ticket = m_worker.ticket();
    if (!isTicketValid(ticket)
        || !m_sessionKeyHolder.setKey(ticket.sessionKey.constData())) {
        abort();
        return;
    }
    unsigned char destination[4];
    putBE32(destination, address);
    // The hello is sealed before connecting, so a failure here opens no relay connection and
    // onRelayConnected() only has to write it.
    if (!randomBytes(m_clientNonce.data(), m_clientNonce.size())
        || sealHello(m_sessionKeyHolder, ticket.ticket.constData(), m_clientNonce.data(), destination, port,
                     m_hello.data())
            != m_hello.size()) {
        abort();
        return;
    }
    // Kept in the session because the worker's ticket may be replaced before the reply comes, and
    // the reply is checked against the ticket the hello was sealed with.
    std::memcpy(m_sessionId.data(), ticket.sessionId.constData(), m_sessionId.size());
    std::memcpy(m_sessionKey.data(), ticket.sessionKey.constData(), m_sessionKey.size());

    m_relaySocket = new QTcpSocket(this);
    Worker::tuneSocket(*m_relaySocket);
    connect(m_relaySocket, &QTcpSocket::connected, this, [this] { onRelayConnected(); });
    connect(m_relaySocket, &QTcpSocket::readyRead, this, [this] {
        if (m_established)
            pumpRelayToGame();
        else
            onHandshakeReply();
    });
    connect(m_relaySocket, &QTcpSocket::bytesWritten, this, [this] { pumpGameToRelay(); });
    const auto onRelayGone = [this] {
        pumpRelayToGame();
        checkClosed();
    };
    connect(m_relaySocket, &QTcpSocket::disconnected, this, onRelayGone);
    connect(m_relaySocket, &QTcpSocket::errorOccurred, this, onRelayGone);
    // Connected only now: what the game sent earlier stays in its read buffer until
    // onHandshakeReply() pumps it.
    connect(m_gameSocket, &QTcpSocket::readyRead, this, [this] { pumpGameToRelay(); });
    connect(m_gameSocket, &QTcpSocket::bytesWritten, this, [this] { pumpRelayToGame(); });
    QTimer::singleShot(m_worker.options().relayLimit, this, [this] {
        if (!m_established)
            abort();
    });
    m_relaySocket->connectToHost(m_worker.relayHost(), static_cast<quint16>(m_worker.relayPort()));
}

void GameTcpProxy::Session::onRelayConnected()
{
    if (m_closed)
        return;
    m_relaySocket->write(reinterpret_cast<const char*>(m_hello.data()), static_cast<qint64>(m_hello.size()));
}

void GameTcpProxy::Session::onHandshakeReply()
{
    if (m_closed || m_established || m_relaySocket->bytesAvailable() < ReplySize)
        return;
    unsigned char reply[ReplySize];
    unsigned char serverNonce[StreamProtocol::HandshakeNonceSize];
    unsigned char derived[2 * StreamProtocol::StreamKeySize];
    // Stops at the first failure, and the order matters: the server nonce from the checked reply
    // feeds the key derivation. The first half of the result becomes the sending key, the second
    // the receiving key.
    bool isAccepted = m_relaySocket->read(reinterpret_cast<char*>(reply), ReplySize) == ReplySize
        && checkStreamReply(m_sessionKeyHolder, m_sessionId.data(), reply, m_clientNonce.data(), serverNonce)
        && deriveStreamKeys(m_sessionKey.data(), m_clientNonce.data(), serverNonce, derived, derived + StreamProtocol::StreamKeySize);
    isAccepted = isAccepted && m_c2sKey.setKey(derived) && m_s2cKey.setKey(derived + StreamProtocol::StreamKeySize);
    // Wiped on failure too, so this stays ahead of the check.
    OPENSSL_cleanse(derived, sizeof derived);
    if (!isAccepted) {
        abort();
        return;
    }
    m_sessionKeyHolder.destroy();
    wipeSessionKey();
    // Must exist before m_established is set: from then on the pumps and checkClosed() use it
    // without a null check.
    m_receiveBuffer = std::make_unique<ReceiveBuffer>();
    m_established = true;
    GameTcpProxy& proxy = m_worker.proxy();
    ++proxy.m_relayed;
    proxy.addDestination(m_destination);
    // The relay may have sent frames right behind its reply.
    pumpGameToRelay();
    pumpRelayToGame();
}

// Stops when the game has no more bytes or the relay side is at the bound. What stays unread then
// fills the game socket's limited read buffer, which slows the game down through TCP.
void GameTcpProxy::Session::pumpGameToRelay()
{
    if (!m_established || m_closed)
        return;
    unsigned char* plaintext = m_worker.plaintextScratch();
    while (m_gameSocket->bytesAvailable() > 0 && !isPressed(*m_relaySocket)) {
        const qint64 count = m_gameSocket->read(reinterpret_cast<char*>(plaintext + 1), StreamProtocol::MaxFramePayload);
        if (count <= 0)
            break;
        if (!sendFrame(DataFrame, plaintext + 1, static_cast<std::size_t>(count))) {
            abort();
            return;
        }
    }
    sendNow(*m_relaySocket);
    // Reading the last bytes of a game that has already gone makes its side done, and no further
    // signal from it may follow.
    checkClosed();
}

bool GameTcpProxy::Session::sendFrame(std::uint8_t type, const unsigned char* payload, std::size_t length)
{
    // The payload usually sits in the plaintext scratch already, right behind
    // the type byte's place.
    unsigned char* plaintext = m_worker.plaintextScratch();
    if (payload != plaintext + 1)
        std::memmove(plaintext + 1, payload, length);
    plaintext[0] = type;
    unsigned char* frame = m_worker.frameScratch();
    // The counter goes into every seal and moves on after each successful one, so no two frames of
    // a session are sealed with the same value.
    const std::size_t size = sealFrame(m_c2sKey, m_sendCounter, plaintext, length + 1, frame);
    if (size == 0)
        return false;
    ++m_sendCounter;
    return m_relaySocket->write(reinterpret_cast<const char*>(frame), static_cast<qint64>(size))
        == static_cast<qint64>(size);
}

// Each pass opens one buffered frame or reads more bytes, until the game side is at the bound or
// the relay has nothing to read. With 60 bytes of a 100-byte frame buffered it reads; once the
// other 40 are in, the next pass opens the frame.
void GameTcpProxy::Session::pumpRelayToGame()
{
    if (!m_established || m_closed)
        return;
    ReceiveBuffer& buffer = *m_receiveBuffer;
    unsigned char* plaintext = m_worker.plaintextScratch();
    bool relayHadNoMore = false;
    while (!isPressed(*m_gameSocket)) {
        std::size_t whole = 0;
        if (buffer.size() >= 2) {
            whole = frameLength(buffer.data());
            if (whole == 0) {
                abort();
                return;
            }
        }
        if (buffer.size() < 2 || buffer.size() < whole) {
            const qint64 count = m_relaySocket->read(reinterpret_cast<char*>(buffer.readSpace()),
                                                     static_cast<qint64>(ReceiveBuffer::ReadSize));
            if (count <= 0) {
                // Tells a wait for the relay from a stop at the game's bound, which must not count
                // against the relay.
                relayHadNoMore = true;
                break;
            }
            buffer.grow(static_cast<std::size_t>(count));
            continue;
        }
        std::size_t plaintextLength = 0;
        if (!openFrame(m_s2cKey, m_receiveCounter, buffer.data(), whole, plaintext, plaintextLength)
            || plaintextLength == 0 || plaintext[0] != DataFrame) {
            abort();
            return;
        }
        ++m_receiveCounter;
        buffer.consume(whole);
        if (plaintextLength > 1)
            m_gameSocket->write(reinterpret_cast<const char*>(plaintext + 1), static_cast<qint64>(plaintextLength - 1));
    }
    // Noted before sendNow(), which can run this pump again: the inner run's newer finding must
    // stand.
    noteFrameWait(relayHadNoMore);
    sendNow(*m_gameSocket);
    checkClosed();
}

void GameTcpProxy::Session::noteFrameWait(bool relayHadNoMore)
{
    if (!relayHadNoMore || m_receiveBuffer->size() == 0 || holdsWholeFrame()) {
        m_frameBegun.reset();
        return;
    }
    // Counted from the frame's first bytes, so a relay that dribbles its
    // rest a byte at a time cannot put the limit off.
    if (!m_frameBegun || m_frameWaitedAt != m_receiveCounter) {
        // If seven frames were opened when the wait began, more pieces of the eighth leave the
        // start time alone. Once the eighth is opened the counter reads 8, and a partial ninth
        // starts a new wait.
        m_frameBegun = std::chrono::steady_clock::now();
        m_frameWaitedAt = m_receiveCounter;
    }
}

void GameTcpProxy::Session::checkFrameOverdue(std::chrono::steady_clock::time_point now)
{
    if (!m_closed && m_established && m_frameBegun && now - *m_frameBegun > m_worker.options().relayLimit)
        abort();
}

void GameTcpProxy::Session::offerRenewal(const TunnelTicket& ticket)
{
    if (!m_established || m_closed
        || std::memcmp(ticket.sessionId.constData(), m_sessionId.data(), m_sessionId.size()) != 0)
        return;
    if (!sendFrame(RenewalFrame, reinterpret_cast<const unsigned char*>(ticket.ticket.constData()),
                   static_cast<std::size_t>(ticket.ticket.size())))
        abort();
}

bool GameTcpProxy::Session::isDone(const QTcpSocket& socket)
{
    return socket.state() == QAbstractSocket::UnconnectedState && socket.bytesAvailable() == 0;
}

bool GameTcpProxy::Session::holdsWholeFrame() const
{
    const ReceiveBuffer& buffer = *m_receiveBuffer;
    // A length of 0, which the pump refuses, also counts as whole here, so it is neither waited
    // for nor taken for a cut stream; pumpRelayToGame() aborts on it.
    return buffer.size() >= 2 && buffer.size() >= frameLength(buffer.data());
}

bool GameTcpProxy::Session::isRelayDone() const
{
    return isDone(*m_relaySocket) && m_receiveBuffer->size() == 0;
}

void GameTcpProxy::Session::checkClosed()
{
    if (m_closed)
        return;
    if (!m_established) {
        // A game that left with bytes still unread keeps its session, so that they can be carried
        // after the handshake.
        if (isDone(*m_gameSocket)
            || (m_relaySocket != nullptr && m_relaySocket->state() == QAbstractSocket::UnconnectedState))
            abort();
        return;
    }
    // Whole frames still buffered wait for the game to read them; a part of
    // one with nothing more to come is a cut stream, which the game must not
    // take for a clean end.
    if (isDone(*m_relaySocket) && m_receiveBuffer->size() > 0 && !holdsWholeFrame()) {
        abort();
        return;
    }
    if (isDone(*m_gameSocket)) {
        // disconnectFromHost() sends what is queued before it closes. Until then the relay is in a
        // closing state and neither branch applies; its disconnected signal leads back here.
        if (m_relaySocket->state() == QAbstractSocket::ConnectedState)
            m_relaySocket->disconnectFromHost();
        else if (m_relaySocket->state() == QAbstractSocket::UnconnectedState)
            abort();
    }
    // A graceful close may have run the handlers (and ended us) already.
    if (!m_closed && isRelayDone()) {
        // The relay has ended and every buffered frame was handed to the game socket, so the game
        // gets its last bytes before an orderly end.
        if (m_gameSocket->state() == QAbstractSocket::ConnectedState)
            m_gameSocket->disconnectFromHost();
        else if (m_gameSocket->state() == QAbstractSocket::UnconnectedState)
            abort();
    }
}

void GameTcpProxy::Session::abort()
{
    if (m_closed)
        return;
    // Set before the sockets are touched: aborting them can emit signals whose handlers run at
    // once and must find the session closed.
    m_closed = true;
    // Needs the descriptor, which the socket's abort() gives up; a game socket already unconnected
    // has none and is left alone.
    resetOnClose(*m_gameSocket);
    m_gameSocket->abort();
    if (m_querySocket != nullptr)
        m_querySocket->abort();
    if (m_relaySocket != nullptr)
        m_relaySocket->abort();
    m_sessionKeyHolder.destroy();
    m_c2sKey.destroy();
    m_s2cKey.destroy();
    wipeSessionKey();
    // Deferred, because callers up the stack, such as a pump or a socket's signal, still use this
    // object.
    deleteLater();
}

void GameTcpProxy::Session::wipeSessionKey()
{
    OPENSSL_cleanse(m_sessionKey.data(), m_sessionKey.size());
}
