#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One relay as the routes page reads it from a RouteInfo map. A figure that
// is missing or not a whole number reads -1, not measured.
struct RouteEntry {
    int id = -1;
    QString city;
    QString country;
    QString host;
    int udpPort = -1;
    int pingMs = -1;
    int legMs = -1;
    // The figure the ranking used (RouteModel::ranked only).
    int shownMs = -1;
    QString flag;
    QString regionLabel;

    // Nothing for a map without a numeric id: an empty map is no relay.
    static std::optional<RouteEntry> fromMap(const QVariantMap& map);

    // The city, or the country when the relay names no city.
    QString placeName() const;

    friend bool operator==(const RouteEntry&, const RouteEntry&) = default;
};
