#pragma once

#include "common/TranslatableText.h"
#include "tickets/TunnelRequest.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class ApiClient;
class HostResolver;
class TicketManager;
struct ApiResponse;

// Completes a session's TunnelRequest before sluicer starts: entry relays
// when several paths are wanted, a channel-0 ticket for every relay, the
// exit's channel-1 ticket when the game's TCP is carried, and IPv4 addresses
// for the relays. Each plan ends in exactly one of planned or failed, unless
// a newer plan or cancel overtook it; then it ends silently.
//
// Either signal may be emitted before plan returns, when nothing had to be
// waited for. GUI thread only.
class TunnelPlanner : public QObject {
    Q_OBJECT

public:
    // The routing list is fetched only when at least this many paths are wanted.
    static constexpr int MinPathsForRouting = 2;

    TunnelPlanner(ApiClient* api, TicketManager* tickets, QObject* parent = nullptr);
    // With another resolver for the relays' host names.
    TunnelPlanner(ApiClient* api, TicketManager* tickets, std::unique_ptr<HostResolver> resolver,
                  QObject* parent = nullptr);
    ~TunnelPlanner() override;

    // request holds the exit and the capture fields; requested is the number
    // of paths wanted (1, or 3 with multipath); pings maps a relay's serverId
    // to its measured ping in ms.
    void plan(const TunnelRequest& request, int requested, const QHash<int, int>& pings);
    // Every step still pending is dropped.
    void cancel();

Q_SIGNALS:
    void planned(const TunnelRequest& request);
    // The user's text, translated when read.
    void failed(const TranslatableText& error);

private:
    struct LookupState;

    bool isCurrent(std::uint32_t generation) const { return generation == m_generation; }
    TunnelTicket ticketOf(int channel, int serverId) const;
    // The allowance the service's ticket reply named; 0 when none.
    int serviceAllowance() const;

    void onRouting(std::uint32_t generation, TunnelRequest request, int requested, const QHash<int, int>& pings,
                   const ApiResponse& response);
    void withTickets(std::uint32_t generation, const TunnelRequest& request);
    void takeUdpTickets(std::uint32_t generation, TunnelRequest request);
    void takeTcpTicket(std::uint32_t generation, TunnelRequest request);
    void resolveHosts(std::uint32_t generation, const TunnelRequest& request);
    void finish(std::uint32_t generation, const std::shared_ptr<LookupState>& state);

    ApiClient* m_api = nullptr;
    QPointer<TicketManager> m_tickets;
    std::unique_ptr<HostResolver> m_resolver;
    // Unsigned, so that wrapping around after very many plans stays defined.
    std::uint32_t m_generation = 0;
};
