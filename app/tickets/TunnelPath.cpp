/*
 * Turns the service's routing list into relay paths that can be used and written into sluicer's
 * configuration. Each element is first read leniently, with missing or mistyped fields becoming 0
 * or empty, and then judged as a whole, so one bad entry costs only itself.
 */
#include "tickets/TunnelPath.h"

#include "common/Ipv4Text.h"

#include <QJsonObject>
#include <QJsonValue>

namespace {

constexpr int HighestPort = 65535;

bool isHostCharacterRefused(QChar c)
{
    return c == u':' || c == u',' || c == u'"' || c.isSpace();
}

// The separator appears only between two non-empty parts: "EU" and "DE" give "EU · DE", while "DE"
// alone stays "DE".
QString routeLabel(const QString& region, const QString& country)
{
    if (region.isEmpty())
        return country;
    if (country.isEmpty())
        return region;
    return region + QStringLiteral(" \u00b7 ") + country;
}

TunnelPath routingPath(const QJsonObject& server)
{
    TunnelPath path;
    path.serverId = server.value(QLatin1String("id")).toInt(0);
    // Blanks around the host are trimmed away first; one inside it remains and makes isPathValid
    // refuse the path.
    path.host = canonicalHost(server.value(QLatin1String("host")).toString().trimmed());
    path.udpPort = server.value(QLatin1String("udp_port")).toInt(0);
    path.httpPort = server.value(QLatin1String("http_port")).toInt(0);
    path.label = routeLabel(server.value(QLatin1String("region")).toString(),
                            server.value(QLatin1String("country")).toString());
    return path;
}

} // namespace

bool isPathValid(const TunnelPath& path)
{
    if (path.host.isEmpty() || path.udpPort < 1 || path.udpPort > HighestPort)
        return false;
    for (const QChar c : path.host) {
        if (isHostCharacterRefused(c))
            return false;
    }
    return true;
}

QList<TunnelPath> parseRoutingServers(const QJsonArray& servers)
{
    QList<TunnelPath> paths;
    for (const QJsonValue& element : servers) {
        TunnelPath path = routingPath(element.toObject());
        // An element that is not an object reads as an empty one, so its id of 0 drops it here.
        if (path.serverId > 0 && isPathValid(path))
            paths.append(std::move(path));
    }
    return paths;
}
