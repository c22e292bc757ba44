#include "ServiceEndpoints.h"

#include "ConnectionEndpoints.h"
#include "GamesEndpoints.h"
#include "HistoryEndpoints.h"
#include "ReportingEndpoints.h"
#include "ServiceStandIn.h"
#include "SuggestionEndpoints.h"
#include "SupportEndpoints.h"

ServiceEndpoints::ServiceEndpoints(ServiceStandIn &standIn)
    : m_auth(standIn)
{
}

std::optional<ServiceEndpoints> ServiceEndpoints::install(ServiceStandIn &standIn, const Options &options,
                                                          QString *problem)
{
    ServiceEndpoints endpoints(standIn);
    // The token check outlives this function, so it captures a copy by value, not a reference into
    // the local that is returned.
    const AuthEndpoints auth = endpoints.m_auth;
    // Done before the installs below, so a bad state file returns with none of them registered.
    if (!options.stateFile.isEmpty() && !endpoints.m_auth.persistTo(options.stateFile, problem))
        return std::nullopt;
    endpoints.m_reporting = ReportingEndpoints::install(standIn);
    endpoints.m_reporting->setTokenCheck([auth](const QString &token) { return auth.isLive(token); });
    SupportEndpoints::install(standIn);
    GamesEndpoints::install(standIn);
    endpoints.m_suggestions = SuggestionEndpoints::install(standIn);

    TunnelEndpoints *tunnel = TunnelEndpoints::install(standIn);
    tunnel->useAccounts(auth);
    tunnel->setRelays(options.relays);
    if (!options.relaySecret.isEmpty())
        tunnel->setSecret(options.relaySecret);
    // Tests for presence, not for value: an explicit 0 is still passed on.
    if (options.ticketLifetime)
        tunnel->setLifetimeSeconds(*options.ticketLifetime);
    if (options.ticketAllowance)
        tunnel->setAllowance(*options.ticketAllowance);
    tunnel->setRenewAfter(options.renewAfter);
    tunnel->setMaxPaths(options.maxPaths);
    endpoints.m_tunnel = tunnel;

    endpoints.m_history = HistoryEndpoints::install(standIn);
    endpoints.m_connections = ConnectionEndpoints::install(standIn, *tunnel, *endpoints.m_history);
    return endpoints;
}
