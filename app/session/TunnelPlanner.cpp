/*
 * Turns a bare request into a complete one through a chain of steps: plan, onRouting when entry
 * relays are sought, withTickets, takeUdpTickets, takeTcpTicket when there are TCP ranges,
 * resolveHosts and finish. The request is handed on by value, each step adding its part, and a
 * generation number travels with it. plan and cancel raise m_generation, so a callback holding an
 * older number stops without a signal. Entry relays are optional and drop out on trouble, while a
 * missing exit ticket ends the plan in failed.
 */
#include "session/TunnelPlanner.h"

#include "common/Ipv4Text.h"
#include "latency/SystemHostResolver.h"
#include "service/ApiClient.h"
#include "service/GuardedCallback.h"
#include "session/EntryRelayChoice.h"
#include "tickets/TicketManager.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString RoutingPath = QStringLiteral("/api/servers/routing");

constexpr int UdpChannel = 0;
constexpr int TcpChannel = 1;

// The ticket's own address and ports, where it names them, outrank what the
// routing list or the caller said.
void applyTicket(TunnelPath& path, const TunnelTicket& ticket)
{
    // Stored even when it names no address. An empty host or a port of 0 means "not named": a path
    // on port 7000 keeps 7000 when the ticket's udpPort is 0.
    path.ticket = ticket;
    if (!ticket.host.isEmpty())
        path.host = canonicalHost(ticket.host);
    if (ticket.udpPort > 0)
        path.udpPort = ticket.udpPort;
    if (ticket.httpPort > 0)
        path.httpPort = ticket.httpPort;
}

bool sameAddress(const TunnelPath& a, const TunnelPath& b)
{
    // Hosts are compared as text and httpPort plays no part.
    return a.host == b.host && a.udpPort == b.udpPort;
}

// Position 0 is the exit, 1 and up the entries in order.
TunnelPath& pathAt(TunnelRequest& request, qsizetype position)
{
    // With two entries the valid positions run from 0 to 2, and position 2 is entries[1].
    return position == 0 ? request.exit : request.entries[position - 1];
}

// Takes the first IPv4 address in the resolver's order. An empty or IPv6-only answer gives an
// empty string, which resolveHosts takes as "keep the name".
QString firstIPv4(const QList<QHostAddress>& addresses)
{
    const auto found = std::find_if(addresses.cbegin(), addresses.cend(), [](const QHostAddress& address) {
        return address.protocol() == QAbstractSocket::IPv4Protocol;
    });
    return found == addresses.cend() ? QString() : found->toString();
}

} // namespace

// Shared by the host lookups of one plan until the last has reported.
struct TunnelPlanner::LookupState {
    // The working copy, in which each lookup writes only the host at its own position.
    TunnelRequest request;
    // Lookups still to report; the one that brings it to 0 calls finish.
    qsizetype pending = 0;
    // Lets finish act once per plan, so that planned cannot be emitted twice.
    bool done = false;
};

TunnelPlanner::TunnelPlanner(ApiClient* api, TicketManager* tickets, QObject* parent)
    : TunnelPlanner(api, tickets, std::make_unique<SystemHostResolver>(), parent)
{
}

// A null resolver is replaced by the system one, so resolveHosts can use m_resolver without a
// check.
TunnelPlanner::TunnelPlanner(ApiClient* api, TicketManager* tickets, std::unique_ptr<HostResolver> resolver,
                             QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_tickets(tickets)
    , m_resolver(resolver ? std::move(resolver) : std::make_unique<SystemHostResolver>())
{
    registerTunnelRecordTypes();
}

// Defined here because the header only declares HostResolver, and unique_ptr needs the complete
// type to delete it.
TunnelPlanner::~TunnelPlanner() = default;

void TunnelPlanner::plan(const TunnelRequest& request, int requested, const QHash<int, int>& pings)
{
    // Raised before anything else, so that callbacks of an earlier plan are already stale when
    // this one starts.
    const std::uint32_t generation = ++m_generation;
    TunnelRequest copy = request;
    copy.entries.clear();
    // Sluicer and the C library read "010" as octal; only plain decimal leaves.
    copy.exit.host = canonicalHost(copy.exit.host);
    // All three conditions are needed. With requested 3 but no pings, requestedPaths becomes 0 and
    // the plan goes straight to the tickets with the exit alone.
    const bool seeksEntries = requested >= MinPathsForRouting && !pings.isEmpty() && !copy.udpRanges.isEmpty();
    copy.requestedPaths = seeksEntries ? requested : 0;
    if (!seeksEntries || !m_api) {
        withTickets(generation, copy);
        return;
    }
    m_api->get(RoutingPath,
               guardedCallback(this, [this, generation, copy, requested, pings](const ApiResponse& response) {
                   onRouting(generation, copy, requested, pings, response);
               }));
}

void TunnelPlanner::cancel()
{
    // Nothing is aborted here: replies and lookups under way may still arrive, but their
    // generation no longer matches and they are ignored.
    ++m_generation;
}

TunnelTicket TunnelPlanner::ticketOf(int channel, int serverId) const
{
    return m_tickets ? m_tickets->ticketFor(channel, serverId, 0) : TunnelTicket{};
}

int TunnelPlanner::serviceAllowance() const
{
    // m_tickets is a QPointer and turns null if the manager is destroyed in the middle of a plan,
    // hence the check on each use here and in ticketOf.
    const TicketManager* tickets = m_tickets.data();
    return tickets == nullptr ? 0 : tickets->maxPaths();
}

void TunnelPlanner::onRouting(std::uint32_t generation, TunnelRequest request, int requested,
                              const QHash<int, int>& pings, const ApiResponse& response)
{
    if (!isCurrent(generation))
        return;
    // A failed or unusable list is no failure: the exit alone still makes a route.
    if (response.ok) {
        // A missing or mistyped "servers" reads as an empty array, not as an error.
        const QJsonArray servers = response.doc.object().value(QLatin1String("servers")).toArray();
        request.entries = pickEntryRelays(parseRoutingServers(servers), request.exit, pings, requested);
    }
    withTickets(generation, request);
}

void TunnelPlanner::withTickets(std::uint32_t generation, const TunnelRequest& request)
{
    // The manager may have gone while the routing list was being fetched.
    if (!m_tickets) {
        Q_EMIT failed({ "TunnelPlanner",
            QT_TRANSLATE_NOOP("TunnelPlanner", "Sem acesso à rota agora. Entre de novo.") });
        return;
    }
    // One call covers the exit and all entries, so a single callback leads on to the next step.
    QList<int> serverIds{request.exit.serverId};
    for (const TunnelPath& entry : request.entries)
        serverIds.append(entry.serverId);
    // The verdict is not needed: the tickets themselves are judged next.
    m_tickets->ensure(UdpChannel, serverIds, [this, guard = QPointer<TunnelPlanner>(this), generation, request](bool) {
        // guard comes first: the callback may run after this planner is destroyed, and isCurrent
        // reads a member.
        if (guard && isCurrent(generation))
            takeUdpTickets(generation, request);
    });
}

void TunnelPlanner::takeUdpTickets(std::uint32_t generation, TunnelRequest request)
{
    const TunnelTicket exitTicket = ticketOf(UdpChannel, request.exit.serverId);
    if (!isTicketValid(exitTicket)) {
        Q_EMIT failed({ "TunnelPlanner",
            QT_TRANSLATE_NOOP("TunnelPlanner",
                "Não foi possível obter acesso à rota agora. Tente de novo em instantes.") });
        return;
    }
    applyTicket(request.exit, exitTicket);
    const int allowance = serviceAllowance();
    // The service's allowance wins when positive; with 0 there and maxPaths 2 in the exit's
    // ticket, the result is 2.
    request.maxPaths = allowance > 0 ? allowance : exitTicket.maxPaths;

    // Counts accepted entries only. With a limit of 2 and no valid ticket for the first of three
    // entries, the second and third can both be taken. A limit of 0 ends the loop at once and
    // leaves the exit alone.
    const qsizetype limit = std::min(request.maxPaths, MaxEntryRelays);
    QList<TunnelPath> entries;
    for (TunnelPath entry : std::as_const(request.entries)) {
        if (entries.size() >= limit)
            break;
        const TunnelTicket ticket = ticketOf(UdpChannel, entry.serverId);
        if (!isTicketValid(ticket))
            continue;
        // Must precede the comparison below, because the ticket may change the entry's host or
        // port.
        applyTicket(entry, ticket);
        // The same relay address twice would only duplicate the exit's path.
        if (!sameAddress(entry, request.exit))
            entries.append(std::move(entry));
    }
    request.entries = std::move(entries);

    if (request.tcpRanges.isEmpty()) {
        resolveHosts(generation, request);
        return;
    }
    m_tickets->ensure(TcpChannel, {request.exit.serverId},
                      [this, guard = QPointer<TunnelPlanner>(this), generation, request](bool) {
                          if (guard && isCurrent(generation))
                              takeTcpTicket(generation, request);
                      });
}

void TunnelPlanner::takeTcpTicket(std::uint32_t generation, TunnelRequest request)
{
    request.tcpTicket = ticketOf(TcpChannel, request.exit.serverId);
    // Unlike an entry's ticket this one is required: the plan fails rather than go on without the
    // TCP ranges it was asked to carry.
    if (!isTicketValid(request.tcpTicket)) {
        Q_EMIT failed({ "TunnelPlanner",
            QT_TRANSLATE_NOOP("TunnelPlanner",
                "Não foi possível obter acesso à rota para as conexões TCP do jogo.") });
        return;
    }
    resolveHosts(generation, request);
}

void TunnelPlanner::resolveHosts(std::uint32_t generation, const TunnelRequest& request)
{
    auto state = std::make_shared<LookupState>();
    state->request = request;
    QList<qsizetype> names;
    // The bound is inclusive because position 0 is the exit: two entries give positions 0, 1 and
    // 2.
    for (qsizetype position = 0; position <= request.entries.size(); ++position) {
        if (!isDottedIPv4(pathAt(state->request, position).host))
            names.append(position);
    }
    // Set before the first lookup starts, so that an early answer cannot
    // finish the plan while others are still to come.
    state->pending = names.size();
    if (names.isEmpty()) {
        finish(generation, state);
        return;
    }
    for (const qsizetype position : std::as_const(names)) {
        m_resolver->resolve(pathAt(state->request, position).host, this,
                            [this, generation, state, position](const QList<QHostAddress>& addresses) {
                                const QString address = firstIPv4(addresses);
                                // A failed lookup leaves the name in place but still counts down
                                // below, so the plan ends anyway and finish decides what becomes
                                // of the name.
                                if (!address.isEmpty())
                                    pathAt(state->request, position).host = address;
                                if (--state->pending == 0)
                                    finish(generation, state);
                            });
    }
}

void TunnelPlanner::finish(std::uint32_t generation, const std::shared_ptr<LookupState>& state)
{
    if (state->done)
        return;
    state->done = true;
    // Lookup callbacks do not check the generation themselves, so an overtaken plan ends here.
    if (!isCurrent(generation))
        return;
    TunnelRequest& request = state->request;
    // An entry left without an IPv4 address is dropped; the exit goes on even
    // as a name, and the capture's own checks refuse it.
    request.entries.removeIf([](const TunnelPath& entry) { return !isDottedIPv4(entry.host); });
    for (TunnelPath& entry : request.entries)
        entry.host = canonicalIPv4(entry.host);
    // Not canonicalIPv4 as for the entries, since the exit may still be a name at this point.
    request.exit.host = canonicalHost(request.exit.host);
    Q_EMIT planned(request);
}
