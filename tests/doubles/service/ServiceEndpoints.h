#pragma once

#include "AuthEndpoints.h"
#include "TunnelEndpoints.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class ConnectionEndpoints;
class HistoryEndpoints;
class ReportingEndpoints;
class ServiceStandIn;
class SuggestionEndpoints;

// The service as the stand-in program serves it, over one account book: the
// sign-in, reporting, support, game list, relay list, tunnel, route session
// and session history endpoints, and game suggestions. Reporting and the tunnel ask the book whether a bearer
// token belongs to a signed-in user. The update endpoint
// comes from the update doubles and is installed by whoever links them.
class ServiceEndpoints
{
public:
    struct Options
    {
        // Accounts and sessions kept in this file across runs; none when empty.
        QString stateFile;
        // The relays' secret; a random one when empty.
        QByteArray relaySecret;
        QList<TunnelEndpoints::Relay> relays;
        std::optional<int> ticketLifetime;
        std::optional<int> ticketAllowance;
        std::optional<int> renewAfter;
        std::optional<int> maxPaths;
    };

    // nullopt, with problem, when the state file cannot be used.
    static std::optional<ServiceEndpoints> install(ServiceStandIn &standIn, const Options &options,
                                                   QString *problem);

    AuthEndpoints &auth() { return m_auth; }
    TunnelEndpoints *tunnel() const { return m_tunnel; }
    HistoryEndpoints *history() const { return m_history; }
    ConnectionEndpoints *connections() const { return m_connections; }
    ReportingEndpoints *reporting() const { return m_reporting; }
    SuggestionEndpoints *suggestions() const { return m_suggestions; }

private:
    explicit ServiceEndpoints(ServiceStandIn &standIn);

    AuthEndpoints m_auth;
    TunnelEndpoints *m_tunnel = nullptr;
    HistoryEndpoints *m_history = nullptr;
    ConnectionEndpoints *m_connections = nullptr;
    ReportingEndpoints *m_reporting = nullptr;
    SuggestionEndpoints *m_suggestions = nullptr;
};
