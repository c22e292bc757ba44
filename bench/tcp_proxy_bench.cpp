// The game TCP proxy's cost on loopback: the real GameTcpProxy, the relay
// stand-in's stream side and a byte-echo server, against the same echo server
// reached directly. Throughput with one session and with sixteen (each sends
// and reads its share at once), and the round trip of 64 bytes (p50, p99).
// Prints one line per figure; bench/README.md keeps them.
#include "EchoServer.h"
#include "QueryServerStandIn.h"
#include "RelayStreamServer.h"
#include "TicketMint.h"
#include "tcpproxy/GameTcpProxy.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Kept in host byte order: natServer gets it through htonl, while setDestination takes it as it
// stands.
constexpr std::uint32_t DocumentationServer = 0xCB007105; // 203.0.113.5
constexpr std::uint16_t HttpsPort = 443;
constexpr std::size_t MiB = 1024 * 1024;
constexpr std::size_t OneSessionBytes = 64 * MiB;
constexpr int Sessions = 16;
// Sixteen sessions of 16 MiB carry 256 MiB each way together, four times what the single session
// carries.
constexpr std::size_t PerSessionBytes = 16 * MiB;
constexpr int RoundTrips = 5000;
constexpr std::size_t SmallMessage = 64;
constexpr std::size_t Chunk = 65536;

// Returns a connected blocking socket that the caller must close, or -1 when the connection fails.
int connectTo(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Without TCP_NODELAY the kernel may hold a small write back until earlier data is
    // acknowledged, and that wait would show up in the round trip times.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// TCP keeps no message boundaries, so one recv may bring only part of the bytes. This loops until
// `size` bytes are in, and an end of stream or an error before that gives false.
bool readWhole(int fd, char* buffer, std::size_t size)
{
    for (std::size_t got = 0; got < size;) {
        const ssize_t n = ::recv(fd, buffer + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Sends `bytes` and reads their echo at the same time; false when the stream broke.
bool sendAndReadBack(int fd, std::size_t bytes)
{
    // Sending needs its own thread: the echo comes back while data still goes out, and with nobody
    // reading it the socket buffers would fill and both ends would stall.
    std::thread writer([fd, bytes] {
        std::vector<char> chunk(Chunk, 'x');
        for (std::size_t sent = 0; sent < bytes;) {
            // The last piece is cut to what is left, and MSG_NOSIGNAL makes a closed peer an error
            // return instead of a SIGPIPE that ends the process.
            const ssize_t n = ::send(fd, chunk.data(), std::min(Chunk, bytes - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    });
    std::vector<char> buffer(Chunk);
    std::size_t received = 0;
    while (received < bytes) {
        const ssize_t n = ::recv(fd, buffer.data(), std::min(Chunk, bytes - received), 0);
        if (n <= 0)
            break;
        received += static_cast<std::size_t>(n);
    }
    writer.join();
    return received == bytes;
}

// MiB/s each way over `sessions` connections to `port`, each carrying `bytes`.
double throughput(std::uint16_t port, int sessions, std::size_t bytes)
{
    std::vector<int> fds;
    for (int i = 0; i < sessions; ++i)
        fds.push_back(connectTo(port));
    // A first byte each way, so the streams are up before the clock starts.
    for (const int fd : fds) {
        // Waiting for each echo shows that the whole path answers, so connection setup stays out
        // of the measured time.
        char byte = 'w';
        if (fd < 0 || ::send(fd, &byte, 1, 0) != 1 || !readWhole(fd, &byte, 1))
            return -1;
    }
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    // char and not bool: vector<bool> packs its flags into shared words, so threads setting
    // neighbouring flags would race.
    std::vector<char> ok(static_cast<std::size_t>(sessions), 0);
    for (int i = 0; i < sessions; ++i)
        threads.emplace_back([&, i] { ok[static_cast<std::size_t>(i)] = sendAndReadBack(fds[static_cast<std::size_t>(i)], bytes); });
    // The clock is read after the last join, so the time is that of the slowest session.
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const int fd : fds)
        ::close(fd);
    if (std::count(ok.begin(), ok.end(), 0) != 0)
        return -1;
    // Each byte counts once although it travels out and back: 16 sessions of 16 MiB done in 0.5 s
    // give 512 MiB/s.
    return static_cast<double>(bytes) * sessions / MiB / seconds;
}

// The -1 defaults stand for a failed measurement, which main checks for.
struct RoundTrip {
    double p50Us = -1;
    double p99Us = -1;
};

RoundTrip roundTrip(std::uint16_t port)
{
    const int fd = connectTo(port);
    char message[SmallMessage] = {};
    std::vector<double> times;
    // Runs 5100 trips, of which the last 5000 are timed. With no connection the loop is skipped
    // and `times` stays empty.
    for (int i = 0; fd >= 0 && i < RoundTrips + 100; ++i) {
        const auto start = Clock::now();
        if (::send(fd, message, sizeof message, 0) != static_cast<ssize_t>(sizeof message)
            || !readWhole(fd, message, sizeof message))
            break;
        if (i >= 100) // the first ones warm the path up
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ::close(fd);
    // A trip that broke off leaves fewer than 5000 times, and percentiles of a partial run are not
    // given.
    if (times.size() != static_cast<std::size_t>(RoundTrips))
        return {};
    std::sort(times.begin(), times.end());
    // With 5000 sorted times these are the elements at index 2500 and 4950.
    return {times[times.size() / 2], times[times.size() * 99 / 100]};
}

// Copies the minted arrays into byte arrays of fixed lengths, 8, 56 and 32 bytes, and sets a
// deadline ten minutes after the call.
TunnelTicket ticketOf(const TicketMint::Issued& issued)
{
    TunnelTicket ticket;
    ticket.sessionId = QByteArray(reinterpret_cast<const char*>(issued.sessionId.data()), 8);
    ticket.ticket = QByteArray(reinterpret_cast<const char*>(issued.ticket.data()), 56);
    ticket.sessionKey = QByteArray(reinterpret_cast<const char*>(issued.key.data()), 32);
    ticket.deadline = QDeadlineTimer(600000);
    return ticket;
}

// The ratio reads differently by figure: above 1 the proxy is faster for throughput but slower for
// round trips.
void report(const char* what, double directValue, double proxyValue, const char* unit)
{
    std::printf("%-28s direct %10.1f %s   proxy %10.1f %s   proxy/direct %.2f\n", what, directValue, unit,
                proxyValue, unit, proxyValue / directValue);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Port 0 lets the system pick a free port, which is read back through echo.port().
    EchoServer echo("127.0.0.1", 0);
    TicketMint mint;
    RelayStreamServer relay(mint, htonl(INADDR_LOOPBACK));
    relay.natServer(htonl(DocumentationServer), HttpsPort, htonl(INADDR_LOOPBACK), echo.port());
    QueryServerStandIn query;
    query.setDestination(DocumentationServer, HttpsPort);
    const auto trusted = [](const QTcpSocket&) { return true; };
    GameTcpProxy proxy(GameTcpProxy::Options{.isTrustedQueryServer = trusted, .isTrustedGameClient = trusted}, nullptr);
    if (!echo.isValid() || !relay.isListening() || !query.listen(::geteuid())
        || !proxy.start(QStringLiteral("127.0.0.1"), relay.port(), ticketOf(mint.issue(1, 0, 3600)), 0, query.port())) {
        std::fprintf(stderr, "the rig could not be set up\n");
        return 1;
    }
    const auto proxyPort = static_cast<std::uint16_t>(proxy.listeningPort());
    const std::uint16_t echoPort = echo.port();

    // The query stand-in answers on this thread; the measurements run beside it.
    int status = 0;
    // These calls block, so they would stop the event loop if they ran on the main thread.
    std::thread measurements([&] {
        report("one session, MiB/s", throughput(echoPort, 1, OneSessionBytes),
               throughput(proxyPort, 1, OneSessionBytes), "MiB/s");
        report("sixteen sessions, MiB/s", throughput(echoPort, Sessions, PerSessionBytes),
               throughput(proxyPort, Sessions, PerSessionBytes), "MiB/s");
        // Kept in variables because each run fills two report lines, p50 and p99.
        const RoundTrip direct = roundTrip(echoPort);
        const RoundTrip proxied = roundTrip(proxyPort);
        report("64-byte round trip p50", direct.p50Us, proxied.p50Us, "us   ");
        report("64-byte round trip p99", direct.p99Us, proxied.p99Us, "us   ");
        if (direct.p50Us < 0 || proxied.p50Us < 0)
            status = 1;
        // Queued, so that the exit runs inside app.exec() on the main thread. A direct call made
        // before the loop had started would have no effect, and the loop would then never end.
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(); }, Qt::QueuedConnection);
    });
    app.exec();
    // The thread writes `status`, so it is read only after the join.
    measurements.join();
    return status;
}
