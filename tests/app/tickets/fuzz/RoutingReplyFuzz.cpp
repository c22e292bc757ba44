// libFuzzer target: the routing reply's "servers" list. Every relay it keeps
// has an id above 0, a host that can go unquoted into sluicer's lines and a
// UDP port, in the reply's order and no more than the reply listed; a kept
// relay written back as a reply element reads back the same.
#include "tickets/TunnelPath.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

QJsonArray serversOf(const QJsonDocument& document)
{
    if (document.isArray())
        return document.array();
    return document.object().value(QLatin1String("servers")).toArray();
}

QJsonObject elementOf(const TunnelPath& path)
{
    return QJsonObject { { QStringLiteral("id"), path.serverId }, { QStringLiteral("host"), path.host },
        { QStringLiteral("udp_port"), path.udpPort }, { QStringLiteral("http_port"), path.httpPort } };
}

// The kept ids appear among the listed ones, in the same order.
bool keepsOrder(const QList<TunnelPath>& paths, const QJsonArray& servers)
{
    qsizetype next = 0;
    for (const TunnelPath& path : paths) {
        while (next < servers.size() && servers.at(next).toObject().value(QLatin1String("id")).toInt(0) != path.serverId)
            ++next;
        if (next == servers.size())
            return false;
        ++next;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QJsonArray servers = serversOf(document);
    const QList<TunnelPath> paths = parseRoutingServers(servers);
    require(paths.size() <= servers.size());
    require(keepsOrder(paths, servers));
    for (const TunnelPath& path : paths) {
        require(path.serverId > 0 && isPathValid(path));
        require(path.ticket.ticket.isEmpty());
        const QList<TunnelPath> again = parseRoutingServers(QJsonArray { elementOf(path) });
        require(again.size() == 1);
        require(again.first().serverId == path.serverId && again.first().host == path.host
            && again.first().udpPort == path.udpPort && again.first().httpPort == path.httpPort);
    }
    return 0;
}
