// The game TCP proxy with its streams, on loopback: game connections made
// here, the query server stand-in, the relay stand-in's stream side (its own
// crypto, from the byte layouts alone) and a destination server behind the
// relay. Byte-exact transfers, the closing rules, the relay's faults and the
// counters each leaves, renewals and the destination list.
#include "ProxyBench.h"

#include "RelayStreamServer.h"
#include "TicketMint.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t DocumentationServer = 0xCB007105; // 203.0.113.5
constexpr std::uint16_t HttpsPort = 443;
constexpr std::uint32_t RelayId = 4001;
constexpr qint64 MiB = 1024 * 1024;
const QStringList ServerDestination{QStringLiteral("203.0.113.5:443")};

// Each byte mixes its offset modulo 251, the number of its 4096-byte block and the seed, so a
// lost, repeated or swapped piece shows up in a comparison. At offset 4096 with seed 0, 4096 % 251
// is 80 and the block number is 1, which gives 81 where the modulo alone would give 80.
QByteArray pattern(qint64 size, int seed = 0)
{
    // Left unfilled because the loop writes every byte. Size 0 skips the loop and yields an empty
    // array.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i % 251) ^ (i >> 12) ^ seed);
    return bytes;
}

// Each QByteArray here copies its bytes, so the result stays valid when the issued ticket is a
// temporary, as in the renewal test.
TunnelTicket ticketOf(const TicketMint::Issued& issued)
{
    TunnelTicket ticket;
    ticket.sessionId = QByteArray(reinterpret_cast<const char*>(issued.sessionId.data()),
                                  static_cast<qsizetype>(issued.sessionId.size()));
    ticket.ticket = QByteArray(reinterpret_cast<const char*>(issued.ticket.data()),
                               static_cast<qsizetype>(issued.ticket.size()));
    ticket.sessionKey = QByteArray(reinterpret_cast<const char*>(issued.key.data()),
                                   static_cast<qsizetype>(issued.key.size()));
    // Ten minutes from this call, counted on the local clock and independent of the values given
    // to the mint.
    ticket.deadline = QDeadlineTimer(600000);
    return ticket;
}

// The game server behind the relay, on the test's thread: echoes, or keeps
// what comes, and can answer with bytes of its own and close.
class Destination : public QObject {
public:
    Destination()
    {
        // With no port given the system picks a free one, so port() means something only after
        // this call.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every waiting connection, so none is left behind when several have come in by
            // the time the slot runs.
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                // The socket now lives as long as this object. Nothing deletes it on disconnect,
                // so pointers in m_clients stay usable afterwards.
                client->setParent(this);
                m_clients.append(client);
                m_received.append(QByteArray());
                // m_clients and m_received grow together and never shrink, so the index captured
                // here keeps pointing at this connection's bytes.
                const qsizetype index = m_clients.size() - 1;
                connect(client, &QTcpSocket::readyRead, this, [this, client, index] {
                    const QByteArray bytes = client->readAll();
                    // Stored before it is echoed: once a game has its whole echo back, received()
                    // is already complete.
                    m_received[index] += bytes;
                    if (m_isEchoing)
                        client->write(bytes);
                });
                // Counts ended connections whichever side closed first.
                connect(client, &QTcpSocket::disconnected, this, [this] { ++m_closes; });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    void setEchoing(bool isEchoing) { m_isEchoing = isEchoing; }
    int connections() const { return static_cast<int>(m_clients.size()); }
    int closes() const { return m_closes; }
    // An index without a connection gives an empty array, so a test may ask before anyone has
    // connected.
    QByteArray received(qsizetype index = 0) const { return m_received.value(index); }
    // Null until that connection was accepted. Wait on connections() before using the result.
    QTcpSocket* client(qsizetype index = 0) const { return m_clients.value(index); }

private:
    QTcpServer m_server;
    bool m_isEchoing = true;
    QList<QTcpSocket*> m_clients;
    QList<QByteArray> m_received;
    int m_closes = 0;
};

// How a raw game connection ended.
enum class GameEnd { Open, Clean, Reset };

// A game connection on a plain socket, where a reset and a clean end differ.
class RawGame {
public:
    // A small receive buffer makes a game that does not read hold the
    // proxy up soon.
    explicit RawGame(quint16 port, int receiveBuffer = 0)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // Set before connecting, so the window offered to the proxy is small from the start. 0
        // keeps the system's default.
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A blocking connect works even though this thread runs no event loop meanwhile: the
        // kernel completes the handshake for a listening socket before the connection is accepted.
        m_isConnected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
    }
    ~RawGame() { ::close(m_fd); }
    bool isConnected() const { return m_isConnected; }
    bool send(const QByteArray& bytes)
    {
        // MSG_NOSIGNAL turns a write to a broken connection into an error instead of a SIGPIPE
        // that would kill the test. A short write counts as failure too.
        return ::send(m_fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Reads what is there without blocking; the end once it came.
    GameEnd poll()
    {
        char buffer[65536];
        for (;;) {
            // The descriptor itself is blocking; the flag makes only this call return at once when
            // nothing is there.
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                m_received.append(buffer, got);
                continue;
            }
            // Zero is the peer's orderly end, reached only after all bytes before it were read.
            if (got == 0)
                return GameEnd::Clean;
            // EAGAIN means no data yet on a live connection. Every other error is taken as a
            // reset.
            return errno == EAGAIN ? GameEnd::Open : GameEnd::Reset;
        }
    }
    GameEnd waitEnd()
    {
        GameEnd end = GameEnd::Open;
        // qWaitFor runs the event loop between polls, so Qt sockets on this thread keep moving.
        // Each poll also drains the receive buffer, which reopens the window for the sender. On
        // timeout the result stays Open, which fails a comparison with either real end.
        QTest::qWaitFor([&] { return (end = poll()) != GameEnd::Open; }, ProxyBench::WaitMs);
        return end;
    }
    const QByteArray& received() const { return m_received; }

private:
    int m_fd;
    bool m_isConnected = false;
    QByteArray m_received;
};

// The proxy, the query server answering 203.0.113.5:443, the relay stand-in
// on loopback that maps that address to the destination server here.
class StreamRig {
public:
    StreamRig()
        : m_relay(m_mint, htonl(INADDR_LOOPBACK))
        , m_issued(m_mint.issue(RelayId, 0, 3600))
    {
        m_bench.query().setDestination(DocumentationServer, HttpsPort);
        m_relay.natServer(htonl(DocumentationServer), HttpsPort, htonl(INADDR_LOOPBACK), m_destination.port());
    }

    // Kept apart from construction so that a test can set the relay's switches or turn echoing off
    // before any game connects.
    bool start() { return m_bench.start(m_relay.port(), ticketOf(m_issued)); }

    ProxyBench& bench() { return m_bench; }
    GameTcpProxy& proxy() { return m_bench.proxy(); }
    RelayStreamServer& relay() { return m_relay; }
    Destination& destination() { return m_destination; }
    const TicketMint& mint() const { return m_mint; }
    const TicketMint::Issued& issued() const { return m_issued; }

    // A game connection whose stream is up; null when it never came up.
    QTcpSocket* establishedGame()
    {
        // Taken before connecting, so the wait looks for one more session than there was and works
        // for later games too. Another session coming up during the wait could push the count past
        // the expected value.
        const int relayed = proxy().relayedCount();
        QTcpSocket* game = m_bench.connectGame();
        if (game == nullptr
            || !QTest::qWaitFor([this, relayed] { return proxy().relayedCount() == relayed + 1; }, ProxyBench::WaitMs))
            return nullptr;
        return game;
    }

    static QByteArray readExactly(QTcpSocket& socket, qint64 size)
    {
        QByteArray bytes;
        QTest::qWaitFor(
            [&] {
                // Asks only for what is still missing, so bytes beyond size stay in the socket for
                // the next read: with 3 of 4 bytes in hand it asks for 1. Size 0 succeeds at once,
                // and a timeout returns the short array for the caller's comparison to reject.
                bytes += socket.read(size - bytes.size());
                return bytes.size() >= size;
            },
            ProxyBench::WaitMs);
        return bytes;
    }

private:
    // The declaration order matters. The relay and the issued ticket are initialised from the
    // mint, so it comes first. The bench comes last and is therefore destroyed first, while the
    // relay and the destination still exist.
    TicketMint m_mint;
    Destination m_destination;
    RelayStreamServer m_relay;
    TicketMint::Issued m_issued;
    ProxyBench m_bench;
};

} // namespace

// Each test function or data row builds its own rig, so counters start afresh and are compared as
// absolute values.
class GameTcpProxyStreamTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds a test's rows by the _data suffix, so both names must change together.
    void bytesArriveExactlyBothWays_data();
    void bytesArriveExactlyBothWays();
    void gameClosingAfterSendingDeliversEverything();
    void relayClosingBehindASlowReaderDeliversEverything_data();
    void relayClosingBehindASlowReaderDeliversEverything();

    void badHandshakesFail_data();
    void badHandshakesFail();
    void unusualButSoundRepliesWork_data();
    void unusualButSoundRepliesWork();
    void badFramesAbortAnEstablishedSession_data();
    void badFramesAbortAnEstablishedSession();

    void destinationsCountEstablishedSessions();
    void renewalGoesOnlyToSessionsOfItsRelaySession();
    void manySessionsEndAndActiveReturnsToZero();
};

void GameTcpProxyStreamTest::bytesArriveExactlyBothWays_data()
{
    QTest::addColumn<qint64>("size");
    // The middle sizes straddle 16 KiB by one byte each way, 0 covers a session that carries
    // nothing, and 3 MiB is six times the proxy's 512 KiB bound.
    for (const qint64 size : {qint64(0), qint64(1), qint64(16383), qint64(16384), qint64(16385), 3 * MiB})
        QTest::addRow("%lld bytes", static_cast<long long>(size)) << size;
}

void GameTcpProxyStreamTest::bytesArriveExactlyBothWays()
{
    QFETCH(qint64, size);
    StreamRig rig;
    QVERIFY(rig.start());
    QTcpSocket* game = rig.establishedGame();
    QVERIFY(game != nullptr);
    QCOMPARE(rig.proxy().destinations(), ServerDestination);

    const QByteArray sent = pattern(size);
    game->write(sent);
    // The echo has to be read in full first: it proves that the destination has everything, so the
    // next two checks need no wait.
    QCOMPARE(StreamRig::readExactly(*game, size), sent);
    QCOMPARE(rig.destination().received(), sent);
    QCOMPARE(rig.relay().counters().bytesUp, static_cast<std::uint64_t>(size));

    game->disconnectFromHost();
    QVERIFY(rig.bench().waitIdle());
    // The relay may notice the close later than the proxy goes idle, so its counter gets a wait of
    // its own.
    QVERIFY(QTest::qWaitFor([&rig] { return rig.relay().counters().cleanCloses == 1; }, ProxyBench::WaitMs));
    QCOMPARE(rig.proxy().failedCount(), 0);
    // relayedCount is a running total and keeps the ended session, while the destination list
    // drops it.
    QCOMPARE(rig.proxy().relayedCount(), 1);
    QVERIFY(rig.proxy().destinations().isEmpty());
    QCOMPARE(rig.relay().counters().brokenStreams, 0);
}

void GameTcpProxyStreamTest::gameClosingAfterSendingDeliversEverything()
{
    StreamRig rig;
    // Without an echo, nothing travels back to a game that is already closing.
    rig.destination().setEchoing(false);
    QVERIFY(rig.start());
    QTcpSocket* game = rig.establishedGame();
    QVERIFY(game != nullptr);

    const QByteArray sent = pattern(2 * MiB, 7);
    game->write(sent);
    // Qt sends what is still buffered before it closes, so the end follows directly behind 2 MiB
    // of data that the proxy must pass on first.
    game->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&rig] { return rig.destination().closes() == 1; }, ProxyBench::WaitMs));
    QCOMPARE(rig.destination().received().size(), sent.size());
    QCOMPARE(rig.destination().received(), sent);
    QVERIFY(rig.bench().waitIdle());
    QCOMPARE(rig.relay().counters().cleanCloses, 1);
    QCOMPARE(rig.proxy().failedCount(), 0);
}

void GameTcpProxyStreamTest::relayClosingBehindASlowReaderDeliversEverything_data()
{
    // Beyond the proxy's 512 KiB bound, within what the sockets on the way
    // hold, so the relay can finish while the game has read nothing.
    QTest::addColumn<qint64>("size");
    // The smallest size is already 128 KiB above the bound.
    for (const qint64 kib : {640, 1024, 2048})
        QTest::addRow("%lld KiB", static_cast<long long>(kib)) << kib * 1024;
}

void GameTcpProxyStreamTest::relayClosingBehindASlowReaderDeliversEverything()
{
    QFETCH(qint64, size);
    StreamRig rig;
    QVERIFY(rig.start());
    RawGame game(static_cast<quint16>(rig.proxy().listeningPort()), 4096);
    QVERIFY(game.isConnected());
    // client() is null until the destination has accepted, so the answer below has to wait for
    // this.
    QVERIFY(QTest::qWaitFor([&rig] { return rig.destination().connections() == 1; }, ProxyBench::WaitMs));

    // The server answers and leaves while the game reads nothing: the relay
    // side ends with frames still waiting on the proxy's side.
    const QByteArray answer = pattern(size, 3);
    rig.destination().client()->write(answer);
    rig.destination().client()->disconnectFromHost();
    // Nothing reads the game socket during this wait, so the relay side is over before the game
    // takes its first byte.
    QVERIFY(QTest::qWaitFor([&rig] { return rig.relay().counters().active == 0; }, ProxyBench::WaitMs));

    // The wait is also what reads the answer. A reset here would mean the proxy treated the
    // relay's end as a fault.
    QCOMPARE(game.waitEnd(), GameEnd::Clean);
    QCOMPARE(game.received().size(), answer.size());
    QCOMPARE(game.received(), answer);
    QVERIFY(rig.bench().waitIdle());
}

void GameTcpProxyStreamTest::badHandshakesFail_data()
{
    using Fault = RelayStreamServer::ReplyFault;
    // Passed as int, which needs no metatype registration for the enum.
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("isSilent");
    // No faulty bytes arrive in this row, so the session can end only because the proxy gives up
    // waiting.
    QTest::newRow("no reply") << int(Fault::None) << true;
    QTest::newRow("magic") << int(Fault::Magic) << false;
    QTest::newRow("type") << int(Fault::Type) << false;
    QTest::newRow("kind") << int(Fault::Kind) << false;
    QTest::newRow("sequence") << int(Fault::Sequence) << false;
    QTest::newRow("session id") << int(Fault::SessionId) << false;
    QTest::newRow("server nonce") << int(Fault::ServerNonce) << false;
    QTest::newRow("tag") << int(Fault::Tag) << false;
}

void GameTcpProxyStreamTest::badHandshakesFail()
{
    QFETCH(int, fault);
    QFETCH(bool, isSilent);
    StreamRig rig;
    RelayStreamServer::Switches switches;
    switches.noReply = isSilent;
    switches.replyFault = static_cast<RelayStreamServer::ReplyFault>(fault);
    // Set before the proxy starts, so the first stream already meets the fault.
    rig.relay().setSwitches(switches);
    QVERIFY(rig.start());

    QTcpSocket* game = rig.bench().connectGame();
    QVERIFY(game != nullptr);
    QVERIFY(ProxyBench::waitClosed(*game));
    QVERIFY(rig.bench().waitIdle());
    QCOMPARE(rig.proxy().failedCount(), 1);
    QCOMPARE(rig.proxy().relayedCount(), 0);
    QVERIFY(rig.proxy().destinations().isEmpty());
    // Exactly one stream: the attempt did reach the relay, and the proxy made no second one.
    QCOMPARE(rig.relay().counters().streams, 1);
    QCOMPARE(rig.relay().counters().bytesUp, 0U);
}

void GameTcpProxyStreamTest::unusualButSoundRepliesWork_data()
{
    QTest::addColumn<bool>("isByteByByte");
    QTest::addColumn<QByteArray>("withReply");
    // The proxy has to gather the reply over several reads.
    QTest::newRow("reply byte by byte") << true << QByteArray();
    // Bytes behind the reply in the same read are the first frame and must not be dropped.
    QTest::newRow("a frame in the reply's write") << false << QByteArray("early");
}

void GameTcpProxyStreamTest::unusualButSoundRepliesWork()
{
    QFETCH(bool, isByteByByte);
    QFETCH(QByteArray, withReply);
    StreamRig rig;
    RelayStreamServer::Switches switches;
    switches.replyByteByByte = isByteByByte;
    switches.frameWithReply = withReply.toStdString();
    rig.relay().setSwitches(switches);
    QVERIFY(rig.start());

    QTcpSocket* game = rig.establishedGame();
    QVERIFY(game != nullptr);
    QCOMPARE(StreamRig::readExactly(*game, withReply.size()), withReply);
    // An exchange after the unusual start shows that both directions still work.
    game->write("ping");
    QCOMPARE(StreamRig::readExactly(*game, 4), QByteArray("ping"));
    QCOMPARE(rig.proxy().failedCount(), 0);
}

void GameTcpProxyStreamTest::badFramesAbortAnEstablishedSession_data()
{
    using Fault = RelayStreamServer::FrameFault;
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("badLength");
    QTest::newRow("renewal frame to the proxy") << int(Fault::RenewalToProxy) << 0;
    // A repeat needs a good frame before it, so this is the one row where bytes may reach the
    // game.
    QTest::newRow("repeated counter") << int(Fault::RepeatCounter) << 0;
    QTest::newRow("length 0") << int(Fault::BadLength) << 0x0000;
    // 0x4002 is 16384 + 2.
    QTest::newRow("length 16386") << int(Fault::BadLength) << 0x4002;
    QTest::newRow("length 65535") << int(Fault::BadLength) << 0xFFFF;
    // Part of a frame left when the relay closes: a cut stream, not a clean end.
    QTest::newRow("cut frame at the relay's close") << int(Fault::CloseMidFrame) << 0;
    // Part of a frame and then nothing on an open connection: once the rest
    // is overdue, the same.
    QTest::newRow("frame stalled midway") << int(Fault::StallMidFrame) << 0;
    // Every byte comes well within the limit, the whole frame long after it:
    // the limit counts from the frame's first byte.
    QTest::newRow("frame dribbled a byte at a time") << int(Fault::DribbleFrame) << 0;
}

void GameTcpProxyStreamTest::badFramesAbortAnEstablishedSession()
{
    QFETCH(int, fault);
    QFETCH(int, badLength);
    StreamRig rig;
    RelayStreamServer::Switches switches;
    switches.frameFault = static_cast<RelayStreamServer::FrameFault>(fault);
    switches.badLength = static_cast<std::uint16_t>(badLength);
    rig.relay().setSwitches(switches);
    QVERIFY(rig.start());
    RawGame game(static_cast<quint16>(rig.proxy().listeningPort()));
    QVERIFY(game.isConnected());
    // The session has to be established first; a fault during setup would count as failed instead
    // of relayed.
    QVERIFY(QTest::qWaitFor([&rig] { return rig.proxy().relayedCount() == 1; }, ProxyBench::WaitMs));

    QVERIFY(game.send("hello"));
    // The game must be able to tell a broken stream from a finished one, so a clean end fails
    // here.
    QCOMPARE(game.waitEnd(), GameEnd::Reset);
    QVERIFY(rig.bench().waitIdle());
    // Nothing unauthenticated reached the game; the session counts once.
    QVERIFY(game.received().isEmpty() || fault == int(RelayStreamServer::FrameFault::RepeatCounter));
    QCOMPARE(rig.proxy().relayedCount(), 1);
    QCOMPARE(rig.proxy().failedCount(), 0);
    QVERIFY(rig.proxy().destinations().isEmpty());
}

void GameTcpProxyStreamTest::destinationsCountEstablishedSessions()
{
    StreamRig rig;
    QVERIFY(rig.start());
    QTcpSocket* first = rig.establishedGame();
    QTcpSocket* second = rig.establishedGame();
    QVERIFY(first != nullptr && second != nullptr);
    // The list holds one entry per session, so two sessions to the same server appear twice.
    QCOMPARE(rig.proxy().destinations(), ServerDestination + ServerDestination);
    QCOMPARE(rig.proxy().activeCount(), 2);

    first->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&rig] { return rig.proxy().activeCount() == 1; }, ProxyBench::WaitMs));
    QCOMPARE(rig.proxy().destinations(), ServerDestination);
}

void GameTcpProxyStreamTest::renewalGoesOnlyToSessionsOfItsRelaySession()
{
    StreamRig rig;
    QVERIFY(rig.start());
    QTcpSocket* old = rig.establishedGame();
    QVERIFY(old != nullptr);

    // Another relay session's ticket: no frame, but the next session uses it.
    const TicketMint::Issued other = rig.mint().issue(RelayId, 0, 3600);
    // The mint gave this ticket a session id of its own, so it does not match the running session
    // even though the relay id is the same.
    rig.proxy().renewTicket(ticketOf(other));
    QTcpSocket* next = rig.establishedGame();
    QVERIFY(next != nullptr);
    QCOMPARE(rig.relay().counters().renewals, 0);

    // A renewal of that session reaches only the session that uses it.
    rig.proxy().renewTicket(ticketOf(rig.mint().issue(RelayId, 0, 3600, other.sessionId)));
    // Passing other.sessionId keeps the id, which makes this ticket a renewal for the second
    // game's session only.
    QVERIFY(QTest::qWaitFor([&rig] { return rig.relay().counters().renewals == 1; }, ProxyBench::WaitMs));
    // A stream keeps its order, so a renewal wrongly sent to the old session would reach the relay
    // ahead of this text. After both echoes the count below is final.
    for (QTcpSocket* game : {old, next}) {
        game->write("still here");
        QCOMPARE(StreamRig::readExactly(*game, 10), QByteArray("still here"));
    }
    QCOMPARE(rig.relay().counters().renewals, 1);
    QCOMPARE(rig.relay().counters().brokenStreams, 0);
    QCOMPARE(rig.proxy().activeCount(), 2);
}

void GameTcpProxyStreamTest::manySessionsEndAndActiveReturnsToZero()
{
    constexpr int Sessions = 24;
    StreamRig rig;
    QVERIFY(rig.start());
    QList<QTcpSocket*> games;
    // Opened without waiting for each stream to come up, so the handshakes can overlap.
    for (int i = 0; i < Sessions; ++i)
        games.append(rig.bench().connectGame());
    QVERIFY(QTest::qWaitFor([&rig] { return rig.proxy().relayedCount() == Sessions; }, ProxyBench::WaitMs));
    for (int i = 0; i < Sessions; ++i) {
        // The seed makes every byte differ between sessions at the same offset, so data crossing
        // from one to another fails the comparison.
        const QByteArray line = pattern(1000, i);
        games[i]->write(line);
        QCOMPARE(StreamRig::readExactly(*games[i], line.size()), line);
    }
    for (QTcpSocket* game : games)
        game->disconnectFromHost();
    QVERIFY(rig.bench().waitIdle());
    QCOMPARE(rig.proxy().failedCount(), 0);
    QVERIFY(rig.proxy().destinations().isEmpty());
}

// Runs on QCoreApplication: the sockets need an event loop but no display.
QTEST_GUILESS_MAIN(GameTcpProxyStreamTest)
#include "tst_gametcpproxy_stream.moc"
