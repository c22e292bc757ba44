#pragma once

#include "ScriptedReply.h"
#include "TicketMint.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class AuthEndpoints;
class RecordedRequest;
class ServiceStandIn;

// The service's tunnel side over a table of relays:
//
//   POST /api/tunnel/tickets   {"servers": [ids], "channel": n} gives
//                              {"tickets": [items], "renewAfter"?, "maxPaths"?}
//   GET  /api/servers/routing  {"servers": [{"id", "host", "udp_port",
//                              "http_port", "region", "country"}]}
//   GET  /api/servers          {"servers": [{"id", "city", "country",
//                              "region", "host", "udp_port", "http_port"}]}
//
// Tickets are minted with the relays' secret for the relay's own id, so the
// relay stand-ins (given the same secret) accept them. A relay keeps its
// session, id and key, from one ticket to the next in each channel (0, or 1
// for the stream and the probes) until a test asks for a new one. Ids the
// table lacks get no ticket; a body that is no such object, or asks for more
// than MaxIdsPerRequest ids, gets 400. Every endpoint wants a signed-in bearer
// token: by default any non-empty one, or the account book's verdict.
class TunnelEndpoints : public QObject
{
    Q_OBJECT

public:
    struct Relay
    {
        int serverId = 0;
        quint32 relayId = 0;
        QString host;
        int udpPort = 0;
        int tcpPort = 0;
        int httpPort = 0;
        QString region;
        QString country;
        QString city = {};
    };

    // Says why a request is refused, or nothing when its session is live.
    using SessionCheck = std::function<std::optional<ScriptedReply>(const RecordedRequest &request)>;

    static constexpr int MaxLifetimeSeconds = 600;
    static constexpr int MaxIdsPerRequest = 32;

    // Registers both endpoints as default handlers of the stand-in, which
    // owns the returned object.
    static TunnelEndpoints *install(ServiceStandIn &standIn);
    // "serverId,relayId,host,udpPort,tcpPort,httpPort,region,country[,city]",
    // the form the executable takes; region, country and city may be empty.
    static std::optional<Relay> parseRelay(const QString &text);

    void setSessionCheck(SessionCheck check);
    // The sessions of this account book decide, with its 401 replies.
    void useAccounts(const AuthEndpoints &accounts);

    void setRelays(const QList<Relay> &relays);
    QList<Relay> relays() const;

    // Starts with a fresh random secret. Sessions already handed out end.
    void setSecret(const QByteArray &secret);
    QByteArray secret() const;
    const TicketMint &mint() const;

    // Lifetimes are clamped to 1..MaxLifetimeSeconds; 600 at first.
    void setLifetimeSeconds(int seconds);
    // The extra-path allowance inside each ticket, clamped to 0..8; 2 at first.
    void setAllowance(int extraPaths);
    // The reply's "renewAfter" and "maxPaths", sent as given; left out when unset,
    // as they are at first.
    void setRenewAfter(std::optional<int> seconds);
    void setMaxPaths(std::optional<int> maxPaths);

    // The refusal a request without a live signed-in session gets (401), by
    // the session check; nothing when the session is live.
    std::optional<ScriptedReply> refusal(const RecordedRequest &request) const;
    // The table's relay with that id; null when none.
    const Relay *relay(int serverId) const;

    // The relay's next ticket, in either channel, opens a new session.
    void newSessionFor(int serverId);
    // The relay's current session id in that channel; empty before its first ticket.
    QByteArray sessionIdOf(int channel, int serverId) const;

private:
    using SessionKey = QPair<int, int>; // channel, serverId

    explicit TunnelEndpoints(QObject *parent);

    ScriptedReply tickets(const RecordedRequest &request);
    ScriptedReply routing(const RecordedRequest &request) const;
    ScriptedReply servers(const RecordedRequest &request) const;
    // {"servers": [item of each relay]}, to a signed-in request.
    ScriptedReply relayList(const RecordedRequest &request,
                            const std::function<QJsonObject(const Relay &)> &item) const;
    QJsonObject ticketItem(const Relay &relay, int channel);

    SessionCheck m_sessionCheck;
    QList<Relay> m_relays;
    TicketMint m_mint;
    int m_lifetimeSeconds = MaxLifetimeSeconds;
    int m_allowance = 2;
    std::optional<int> m_renewAfter;
    std::optional<int> m_maxPaths;
    QHash<SessionKey, RelayCrypto::Bytes> m_sessions;
};
