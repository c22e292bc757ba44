/*
 * Accepts local connections and decides what each request gets back. Every accepted socket becomes
 * a StandInConnection that calls dispatch() for each parsed request; dispatch() records it,
 * announces it and then asks route() for the reply. Scripts are kept apart from the default
 * handlers, so clearing the scripts brings the ordinary behaviour back without registering
 * anything again. All of it runs on one event loop, so the lists need no locks.
 */
#include "ServiceStandIn.h"

#include "StandInConnection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr qsizetype MaxHeadBytes = 64 * 1024;
// Room for crash dumps and problem reports with a screenshot.
constexpr qsizetype DefaultMaxBodyBytes = 32 * 1024 * 1024;

// The highest specificity wins; among equals, the one added last.
template<typename Entry>
const Entry *bestMatch(const std::vector<Entry> &entries, const RecordedRequest &request)
{
    const Entry *best = nullptr;
    for (const Entry &entry : entries) {
        if (!entry.pattern.matches(request.method(), request.path()))
            continue;
        // The >= lets a later entry take over on a tie: with specificities 2, 3, 3 the third entry
        // wins. With > the second would.
        if (best == nullptr || entry.pattern.specificity() >= best->pattern.specificity())
            best = &entry;
    }
    return best;
}

} // namespace

ServiceStandIn::ServiceStandIn(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_maxBodyBytes(DefaultMaxBodyBytes)
{
    connect(m_server, &QTcpServer::newConnection, this, &ServiceStandIn::acceptConnections);
    setDefaultHandler("GET", QStringLiteral("/api/health"), [](const RecordedRequest &) {
        return ScriptedReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
    });
}

// Connections go first, while the routes their dispatcher reaches still exist.
ServiceStandIn::~ServiceStandIn()
{
    // Closing first stops new connections from arriving. The explicit delete is needed because
    // QObject would delete the children only after this class's own members, the route lists among
    // them, are gone.
    m_server->close();
    qDeleteAll(findChildren<StandInConnection *>(Qt::FindDirectChildrenOnly));
}

bool ServiceStandIn::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

QString ServiceStandIn::errorString() const
{
    return m_server->errorString();
}

quint16 ServiceStandIn::port() const
{
    return m_server->serverPort();
}

QString ServiceStandIn::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void ServiceStandIn::setDefaultHandler(const QByteArray &method, const QString &pathPattern, Handler handler)
{
    RoutePattern pattern(method, pathPattern);
    // Erasing and appending, rather than overwriting in place, makes the replacement the newest
    // entry, so it also wins ties in bestMatch().
    std::erase_if(m_defaults, [&pattern](const Route &route) { return route.pattern == pattern; });
    m_defaults.push_back({std::move(pattern), std::move(handler)});
}

void ServiceStandIn::script(const QByteArray &method, const QString &pathPattern,
                            const ScriptedReply &reply, Repeat repeat)
{
    RoutePattern pattern(method, pathPattern);
    // One-shots are not checked for duplicates: two failNext() calls for the same route fail two
    // requests.
    if (repeat == Repeat::Once) {
        m_oneShots.push_back({std::move(pattern), reply});
        return;
    }
    std::erase_if(m_persistent, [&pattern](const Script &script) { return script.pattern == pattern; });
    m_persistent.push_back({std::move(pattern), reply});
}

void ServiceStandIn::reply(const QByteArray &method, const QString &pathPattern, int status,
                           const QJsonObject &body)
{
    script(method, pathPattern, ScriptedReply::json(status, body), Repeat::Always);
}

void ServiceStandIn::failNext(const QByteArray &method, const QString &pathPattern, int status,
                              const QString &errorCode)
{
    script(method, pathPattern, ScriptedReply::error(status, errorCode), Repeat::Once);
}

void ServiceStandIn::clearScripts()
{
    m_oneShots.clear();
    m_persistent.clear();
}

QList<RecordedRequest> ServiceStandIn::requests() const
{
    return m_record;
}

QList<RecordedRequest> ServiceStandIn::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_record) {
        // The path is compared as plain text, not as a pattern.
        if (request.method() == method && request.path() == path)
            matching.append(request);
    }
    return matching;
}

void ServiceStandIn::clearRecord()
{
    m_record.clear();
}

void ServiceStandIn::setMaxBodyBytes(qsizetype bytes)
{
    m_maxBodyBytes = bytes;
}

void ServiceStandIn::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        new StandInConnection(socket, m_nextConnectionId++, MaxHeadBytes, m_maxBodyBytes,
                              [this](const RecordedRequest &request) { return dispatch(request); },
                              this);
    }
}

ScriptedReply ServiceStandIn::dispatch(const RecordedRequest &request)
{
    // The index is the record's size before the append, so the first request gets 0 and the third
    // gets 2. Recording comes before routing, so requests that end in a 404 are listed too. A slot
    // connected directly to the signal runs before route() and can still script the reply to this
    // very request.
    RecordedRequest recorded = request;
    recorded.setIndex(static_cast<int>(m_record.size()));
    m_record.append(recorded);
    emit requestReceived(recorded);
    return route(recorded);
}

ScriptedReply ServiceStandIn::route(const RecordedRequest &request)
{
    // Queue order alone decides here, not specificity: a broad one-shot queued first is used
    // before an exact one queued later.
    const auto oneShot = std::find_if(m_oneShots.begin(), m_oneShots.end(), [&request](const Script &script) {
        return script.pattern.matches(request.method(), request.path());
    });
    if (oneShot != m_oneShots.end()) {
        // Copied out before the erase, which invalidates the iterator.
        ScriptedReply reply = oneShot->reply;
        m_oneShots.erase(oneShot);
        return reply;
    }
    if (const Script *script = bestMatch(m_persistent, request))
        return script->reply;
    if (const Route *route = bestMatch(m_defaults, request)) {
        // A copy, so a handler may replace routes, itself included.
        const Handler handler = route->handler;
        return handler(request);
    }
    return ScriptedReply::error(404, QStringLiteral("not_found"));
}
