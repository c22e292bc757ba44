/*
 * Answers HTTP probes from one thread that polls a wake descriptor, the listener and the open
 * connections. Bytes that arrive gather in a connection until its head is complete; the parsed
 * request is then recorded, the switches pick a reply, and the reply goes out as the socket takes
 * it, after which the connection ends. The test's threads change the switches and read the records
 * under m_lock, while the sockets in m_connections belong to the serving thread until the
 * destructor has joined it.
 */
#include "RelayProbeServer.h"

#include "ProbeRequest.h"

#include <algorithm>
#include <charconv>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// 502 has no case of its own: the default gives its text.
std::string reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Bad Gateway";
    }
}

// The code is pasted in without escaping, so it must hold no quote or backslash.
std::string errorBody(const char* code)
{
    return std::string("{\"error\":\"") + code + "\"}";
}

// to_chars without a precision writes the shortest text that reads back as the same double,
// whatever the locale: 12.5 gives "12.5" and 20.0 gives "20". It writes no terminator, so the end
// comes from written.ptr.
std::string numberText(double value)
{
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

// Accepts decimal digits alone, from 0 to 65535. At most five characters are read, so the value
// cannot overflow; "70000" passes that length check and fails the range, and "27o15" fails because
// parsing stops at the "o", short of the end.
std::optional<std::uint16_t> portOf(const std::optional<std::string>& text)
{
    if (!text || text->empty() || text->size() > 5)
        return std::nullopt;
    unsigned value = 0;
    const auto parsed = std::from_chars(text->data(), text->data() + text->size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != text->data() + text->size() || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Port 0 is left in the address, so the system picks a free one. The listener must not block,
// because acceptAll calls accept until it fails.
int tcpListener(std::uint32_t address)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    ::listen(fd, 16);
    return fd;
}

} // namespace

// The mint is kept by reference and must outlive the server. The thread starts last, since serve()
// uses the listener and the wake descriptor from its first round.
RelayProbeServer::RelayProbeServer(const TicketMint& mint, std::uint32_t relayId, std::uint32_t address)
    : m_mint(mint)
    , m_relayId(relayId)
    , m_address(address)
{
    m_listener = tcpListener(address);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = ntohs(bound.sin_port);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { serve(); });
}

// Writing to the eventfd wakes the poll, which has no timeout, and serve() returns. The
// descriptors are closed only after the join, when no other thread uses them.
RelayProbeServer::~RelayProbeServer()
{
    const std::uint64_t one = 1;
    (void)::write(m_wake, &one, sizeof one);
    m_thread.join();
    for (const Connection& connection : m_connections)
        ::close(connection.fd);
    ::close(m_listener);
    ::close(m_wake);
}

void RelayProbeServer::setRtt(const std::string& ip, std::uint16_t port, double milliseconds)
{
    const std::lock_guard guard(m_lock);
    m_rtts[{ip, port}] = milliseconds;
}

void RelayProbeServer::refuseNext(int count)
{
    const std::lock_guard guard(m_lock);
    m_refuseNext = std::max(count, 0);
}

void RelayProbeServer::failWith(int status)
{
    const std::lock_guard guard(m_lock);
    m_failure = status;
}

void RelayProbeServer::redirectTo(std::string location)
{
    const std::lock_guard guard(m_lock);
    m_redirect = std::move(location);
}

void RelayProbeServer::setSilent(bool silent)
{
    const std::lock_guard guard(m_lock);
    m_silent = silent;
}

void RelayProbeServer::setBody(std::string body)
{
    const std::lock_guard guard(m_lock);
    m_body = std::move(body);
}

std::vector<RelayProbeServer::Probe> RelayProbeServer::probes() const
{
    const std::lock_guard guard(m_lock);
    return m_probes;
}

void RelayProbeServer::clearProbes()
{
    const std::lock_guard guard(m_lock);
    m_probes.clear();
}

void RelayProbeServer::serve()
{
    for (;;) {
        std::vector<pollfd> watched{{m_wake, POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Connection& connection : m_connections) {
            // A connection with a reply pending is polled for room to write, the others for input.
            // Errors and hang-ups are reported in both cases.
            const short events = connection.sending.empty() ? POLLIN : POLLOUT;
            watched.push_back({connection.fd, events, 0});
        }
        ::poll(watched.data(), watched.size(), -1);
        if (watched[0].revents != 0)
            return;
        // Connections first: the ones accepted now are not in `watched` yet.
        std::vector<Connection> kept;
        for (std::size_t i = 0; i < m_connections.size(); ++i) {
            Connection& connection = m_connections[i];
            // Entries 0 and 1 are the wake descriptor and the listener, so connection i sits at i
            // + 2. This holds because m_connections does not change between the poll and this
            // loop.
            const short revents = watched[i + 2].revents;
            bool open = true;
            if (revents & POLLOUT)
                open = onWritable(connection);
            else if (revents != 0)
                open = onReadable(connection);
            if (open)
                kept.push_back(std::move(connection));
            else
                ::close(connection.fd);
        }
        m_connections = std::move(kept);
        if (watched[1].revents != 0)
            acceptAll();
    }
}

// Empties the backlog in one go: on a listener that does not block, accept4 fails once nobody is
// waiting.
void RelayProbeServer::acceptAll()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        m_connections.push_back({fd, {}, {}, false});
    }
}

// A request may come in pieces, so nothing is parsed before the blank line that ends the head.
bool RelayProbeServer::onReadable(Connection& connection)
{
    char buffer[4096];
    const ssize_t received = ::recv(connection.fd, buffer, sizeof buffer, 0);
    if (received <= 0)
        return false;
    // A held connection only waits for its client to give up.
    if (connection.held)
        return true;
    connection.received.append(buffer, static_cast<std::size_t>(received));
    const std::size_t headEnd = connection.received.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return connection.received.size() < MaxRequestBytes;
    // One read can jump past the limit and bring the blank line with it: with 8190 bytes held, a
    // head that ends at byte 8200 gets here and is turned away.
    if (headEnd + 4 > MaxRequestBytes)
        return false;
    const std::optional<ProbeRequest> request = ProbeRequest::parse(std::string_view(connection.received).substr(0, headEnd));
    if (!request)
        return false;
    // Held through answer(), which reads the switches and counts down m_refuseNext. The probe is
    // recorded before any reply leaves, so a client that has its answer finds the probe in
    // probes().
    const std::lock_guard guard(m_lock);
    m_probes.push_back({request->path(), request->query(), request->ticketHeader()});
    if (m_silent) {
        // With nothing to send, the connection stays polled for input; when the client closes,
        // recv returns 0 and it is dropped.
        connection.held = true;
        return true;
    }
    const Reply reply = answer(*request);
    connection.sending = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status)
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(reply.body.size())
        + "\r\nConnection: close\r\n" + reply.headers + "\r\n" + reply.body;
    return true;
}

// false means finished as well as failed: serve() closes the descriptor either way. A partial send
// keeps the rest for the next round.
bool RelayProbeServer::onWritable(Connection& connection)
{
    const ssize_t sent = ::send(connection.fd, connection.sending.data(), connection.sending.size(), MSG_NOSIGNAL);
    if (sent < 0)
        return false;
    connection.sending.erase(0, static_cast<std::size_t>(sent));
    if (!connection.sending.empty())
        return true;
    ::shutdown(connection.fd, SHUT_RDWR);
    return false;
}

// Runs with m_lock held. The order of the checks is the behaviour: a redirect needs no ticket, a
// refusal is used up only by a ticket that verifies, and a failure status wins over a body of the
// test's own.
RelayProbeServer::Reply RelayProbeServer::answer(const ProbeRequest& request)
{
    if (request.method() != "GET" || request.path() != "/probe")
        return {404, {}, errorBody("not_found")};
    if (!m_redirect.empty())
        return {302, "Location: " + m_redirect + "\r\n", {}};
    const std::optional<RelayCrypto::Bytes> ticket = request.ticketBlob();
    if (!ticket || !m_mint.verifies(*ticket, m_relayId))
        return {401, {}, errorBody("bad_ticket")};
    if (m_refuseNext > 0) {
        --m_refuseNext;
        return {401, {}, errorBody("bad_ticket")};
    }
    if (m_failure != 0)
        return {m_failure, {}, errorBody("failed")};
    if (!m_body.empty())
        return {200, {}, m_body};
    return measured(request);
}

// The target is looked up by its text, so another spelling of the same address is another target.
RelayProbeServer::Reply RelayProbeServer::measured(const ProbeRequest& request) const
{
    const std::optional<std::string> ip = request.parameter("ip");
    const std::optional<std::uint16_t> port = portOf(request.parameter("port"));
    if (!ip || ip->empty() || !port)
        return {400, {}, errorBody("bad_target")};
    const auto found = m_rtts.find({*ip, *port});
    if (found == m_rtts.end())
        return {502, {}, errorBody("unreachable")};
    return {200, {}, "{\"rttMs\":" + numberText(found->second) + "}"};
}
