/*
 * Accepts TCP connections on one thread and gives each accepted socket a thread of its own, where
 * a RelayStream serves it to its end. The test's settings and the streams' counters pass in and
 * out as copies under one lock, so a stream reads a whole set of switches at a time. One eventfd,
 * written when the server is destroyed, ends the accept loop and is also handed to each stream.
 */
#include "RelayStreamServer.h"

#include "RelayStream.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int listenOn(std::uint32_t address, std::uint16_t port)
{
    // Non-blocking, because acceptLoop accepts until the queue is empty; a blocking accept would
    // hold it there, deaf to the wake descriptor.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    local.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 || ::listen(fd, 128) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

RelayStreamServer::RelayStreamServer(const TicketMint& mint, std::uint32_t address, std::uint16_t port)
    : m_mint(mint)
    , m_address(address)
{
    m_listener = listenOn(address, port);
    if (m_listener < 0)
        return;
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &length);
    // With port 0 the kernel picks a free port, so the number is read back from the socket instead
    // of taken from the argument.
    m_port = ntohs(bound.sin_port);
    // Never read: once written it stays readable and wakes every thread.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

RelayStreamServer::~RelayStreamServer()
{
    // A server that never bound started no thread and opened no wake descriptor, so there is
    // nothing to wind up.
    if (m_listener < 0)
        return;
    const std::uint64_t one = 1;
    (void)::write(m_wake, &one, sizeof one);
    // The acceptor is joined first: after that no stream can be added and m_running may be walked
    // here. The descriptors close last, since the stream threads were given the wake one.
    m_acceptor.join();
    for (Running& running : m_running)
        running.thread.join();
    ::close(m_listener);
    ::close(m_wake);
}

void RelayStreamServer::natServer(std::uint32_t seenAddress, std::uint16_t seenPort, std::uint32_t realAddress,
    std::uint16_t realPort)
{
    const std::lock_guard guard(m_lock);
    m_nat.add(seenAddress, seenPort, realAddress, realPort);
}

void RelayStreamServer::setServerNonce(std::optional<RelayCrypto::Bytes> nonce)
{
    const std::lock_guard guard(m_lock);
    m_serverNonce = std::move(nonce);
}

void RelayStreamServer::setSwitches(Switches switches)
{
    const std::lock_guard guard(m_lock);
    m_switches = std::move(switches);
}

RelayStreamServer::Switches RelayStreamServer::switches() const
{
    const std::lock_guard guard(m_lock);
    return m_switches;
}

RelayStreamServer::Counters RelayStreamServer::counters() const
{
    const std::lock_guard guard(m_lock);
    return m_counters;
}

std::vector<std::string> RelayStreamServer::destinations() const
{
    const std::lock_guard guard(m_lock);
    return m_destinations;
}

sockaddr_in RelayStreamServer::realDestination(const sockaddr_in& seen) const
{
    const std::lock_guard guard(m_lock);
    return m_nat.real(seen);
}

RelayCrypto::Bytes RelayStreamServer::nextServerNonce() const
{
    {
        const std::lock_guard guard(m_lock);
        if (m_serverNonce)
            return *m_serverNonce;
    }
    return RelayCrypto::randomBytes(16);
}

void RelayStreamServer::noteDestination(std::string destination)
{
    const std::lock_guard guard(m_lock);
    m_destinations.push_back(std::move(destination));
}

void RelayStreamServer::acceptLoop()
{
    for (;;) {
        // The one-second limit lets finished threads be joined even when nobody connects.
        pollfd watched[2] = {{m_wake, POLLIN, 0}, {m_listener, POLLIN, 0}};
        ::poll(watched, 2, 1000);
        if (watched[0].revents != 0)
            return;
        reapFinished();
        if (watched[1].revents == 0)
            continue;
        // One wake-up can stand for several queued connections, so all of them are taken before
        // polling again.
        for (;;) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0)
                break;
            startStream(client);
        }
    }
}

void RelayStreamServer::startStream(int client)
{
    auto finished = std::make_shared<std::atomic<bool>>(false);
    record([](Counters& counters) { ++counters.active; });
    m_running.push_back({std::thread([this, client, finished] {
        {
            // The inner scope destroys the stream, which closes its sockets, before active goes
            // down.
            RelayStream stream(*this, m_mint, client, m_wake);
            stream.run();
        }
        record([](Counters& counters) { --counters.active; });
        // Set last, so that the join in reapFinished waits only for the thread to return.
        finished->store(true);
    }),
        finished});
}

void RelayStreamServer::reapFinished()
{
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = m_running.erase(it);
        } else {
            ++it;
        }
    }
}
