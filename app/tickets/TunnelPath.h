#pragma once

#include "tickets/TunnelTicket.h"

#include <QJsonArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>

// One relay hop of a session: the exit relay or an entry relay in front of it.
struct TunnelPath {
    std::int32_t serverId = 0;
    // A host name until the planner resolves it, then canonical dotted IPv4.
    QString host;
    std::int32_t udpPort = 0;
    std::int32_t httpPort = 0;
    // Region and country from the routing list, for when the relay list has
    // no label for the id.
    QString label;
    // The relay's channel-0 ticket; empty until the planner fills it.
    TunnelTicket ticket;
};

Q_DECLARE_METATYPE(TunnelPath)

// A host that can go into sluicer's config line and command line unquoted
// (no colon, comma, double quote or blank of any kind) and a UDP port of
// 1..65535.
bool isPathValid(const TunnelPath& path);

// The usable relays of the routing reply's "servers" array, in its order,
// with empty tickets: an id above 0 and a path isPathValid accepts. Anything
// else, an element that is not an object included, is skipped.
QList<TunnelPath> parseRoutingServers(const QJsonArray& servers);
