/*
 * Relays one game connection to a proxy on the loopback address through two non-blocking sockets.
 * The owner calls open, then connect, and from then on repeats fillWaits, poll and onReady until
 * Progress::Ended comes back. Each direction has its own buffer and passes through step, which
 * sends leftovers, reads once, sends again and hands on the end of the data. Errors from either
 * direction meet in fail, which only arranges the reset; the sockets close when the object is
 * destroyed.
 */
#include "tcp/ForwardedConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace sluicer {

namespace {

// Errors and hang-ups count as readiness, so that the recv or send that follows gets to report
// them.
constexpr short Readable = POLLIN | POLLERR | POLLHUP;
constexpr short Writable = POLLOUT | POLLERR | POLLHUP;

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Zero stands for failure, which is unambiguous because a bound socket has a nonzero port.
std::uint16_t localPort(int fd)
{
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}

// Turns off the gathering of small writes, which would delay short game messages. The result is
// ignored, as the connection works without it.
void setNoDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// These errors mean "not now": the caller keeps the connection and waits for the next poll.
bool isRetry(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// Closing with a zero linger sends a reset.
void resetOnClose(int fd)
{
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

} // namespace

// Takes ownership of the game socket whatever happens, so a null result also closes it. The socket
// must already be non-blocking, because nothing here makes it so and step reads it without a
// no-wait flag.
std::unique_ptr<ForwardedConnection> ForwardedConnection::open(platform::UniqueFd game)
{
    platform::UniqueFd proxy(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // Port 0 lets the kernel pick a free port at bind, which localPort then reads back.
    const sockaddr_in local = loopback(0);
    if (!proxy.isValid() || ::bind(proxy.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return nullptr;
    const std::uint16_t aliasPort = localPort(proxy.get());
    if (aliasPort == 0)
        return nullptr;
    return std::unique_ptr<ForwardedConnection>(new ForwardedConnection(std::move(game), std::move(proxy), aliasPort));
}

ForwardedConnection::ForwardedConnection(platform::UniqueFd game, platform::UniqueFd proxy, std::uint16_t aliasPort)
    : m_game(std::move(game))
    , m_proxy(std::move(proxy))
    , m_aliasPort(aliasPort)
{
    // Descriptors are taken from the members because the parameters have been moved from. The
    // directions only borrow them; m_game and m_proxy remain the owners.
    m_directions[0].from = m_game.get();
    m_directions[0].to = m_proxy.get();
    m_directions[1].from = m_proxy.get();
    m_directions[1].to = m_game.get();
}

ForwardedConnection::Progress ForwardedConnection::connect(std::uint16_t proxyPort)
{
    const sockaddr_in proxy = loopback(proxyPort);
    // A connection made at once takes the same path as one that completes later; POLLOUT is passed
    // to stand for the event poll would have given.
    if (::connect(m_proxy.get(), reinterpret_cast<const sockaddr*>(&proxy), sizeof proxy) == 0)
        return onConnected(POLLOUT);
    return errno == EINPROGRESS ? Progress::Going : fail();
}

void ForwardedConnection::fillWaits(pollfd& game, pollfd& proxy) const
{
    short gameEvents = 0;
    short proxyEvents = POLLOUT; // until connected, the connection's completion alone
    if (m_isConnected) {
        const Direction& up = m_directions[0];
        const Direction& down = m_directions[1];
        // Each socket serves both directions, as the source of one and the target of the other. If
        // 100 bytes for the proxy are still unsent, up asks for POLLOUT on the proxy and no longer
        // for POLLIN on the game, while down is unaffected.
        gameEvents = static_cast<short>((up.wantsRead() ? POLLIN : 0) | (down.wantsWrite() ? POLLOUT : 0));
        proxyEvents = static_cast<short>((down.wantsRead() ? POLLIN : 0) | (up.wantsWrite() ? POLLOUT : 0));
    }
    game = {gameEvents != 0 ? m_game.get() : -1, gameEvents, 0};
    proxy = {proxyEvents != 0 ? m_proxy.get() : -1, proxyEvents, 0};
}

ForwardedConnection::Progress ForwardedConnection::onReady(short gameEvents, short proxyEvents)
{
    if (!m_isConnected)
        return (proxyEvents & Writable) != 0 ? onConnected(proxyEvents) : Progress::Going;
    Direction& up = m_directions[0];
    Direction& down = m_directions[1];
    // A direction reads when its source is ready and writes when its target is, hence the crossed
    // events. If up fails, down is not stepped any more.
    if (!step(up, (gameEvents & Readable) != 0, (proxyEvents & Writable) != 0)
        || !step(down, (proxyEvents & Readable) != 0, (gameEvents & Writable) != 0))
        return fail();
    return up.isOver && down.isOver ? Progress::Ended : Progress::Going;
}

// A connection that failed (the proxy gave up on a stalled relay, or either
// end reset) ends with a reset on both sides: a game takes a clean close for
// the server ending the match.
ForwardedConnection::Progress ForwardedConnection::fail()
{
    resetOnClose(m_game.get());
    resetOnClose(m_proxy.get());
    return Progress::Ended;
}

ForwardedConnection::Progress ForwardedConnection::onConnected(short proxyEvents)
{
    int error = 0;
    socklen_t size = sizeof error;
    // Writability alone does not prove success: the outcome of a non-blocking connect is kept in
    // SO_ERROR and has to be fetched.
    if ((proxyEvents & POLLOUT) == 0 || ::getsockopt(m_proxy.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0
        || error != 0)
        return fail();
    m_isConnected = true;
    setNoDelay(m_game.get());
    setNoDelay(m_proxy.get());
    return Progress::Going;
}

// What was read is offered to the other socket at once; only what it does not
// take waits for the next turn.
bool ForwardedConnection::step(Direction& direction, bool readable, bool writable)
{
    if (writable && direction.wantsWrite() && !deliver(direction))
        return false;
    // wantsRead is asked again after the delivery above. Reading fills the buffer from its start,
    // so it may happen only once every earlier byte has been taken.
    if (readable && direction.wantsRead()) {
        const ssize_t got = ::recv(direction.from, direction.buffer.data(), direction.buffer.size(), 0);
        if (got < 0)
            return isRetry(errno);
        // The end of the data leaves an empty range, so deliver has nothing to send and
        // endIfDrained passes the end on in this same turn.
        if (got == 0)
            direction.isReading = false;
        direction.begin = 0;
        direction.end = static_cast<std::size_t>(got);
        if (!deliver(direction))
            return false;
    }
    return endIfDrained(direction);
}

// With 1000 bytes read and 600 taken, begin becomes 600; if the next send would block, the result
// is still true and [600, 1000) waits. MSG_NOSIGNAL turns a vanished peer into an error return
// instead of a SIGPIPE.
bool ForwardedConnection::deliver(Direction& direction)
{
    while (direction.wantsWrite()) {
        const ssize_t sent = ::send(direction.to, direction.buffer.data() + direction.begin,
            direction.end - direction.begin, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0)
            return isRetry(errno);
        if (sent == 0)
            return true; // no room taken: the next turn tries again
        direction.begin += static_cast<std::size_t>(sent);
    }
    direction.begin = 0;
    direction.end = 0;
    return true;
}

bool ForwardedConnection::endIfDrained(Direction& direction)
{
    if (direction.isReading || direction.isOver || direction.wantsWrite())
        return true;
    // Set before the shutdown so that later turns do not repeat it; a shutdown that fails makes
    // the whole connection fail.
    direction.isOver = true;
    return ::shutdown(direction.to, SHUT_WR) == 0;
}

} // namespace sluicer
