#pragma once

#include "tickets/TunnelPath.h"
#include "tickets/TunnelTicket.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>

// Everything one tunnel session is to carry. ConnectionController fills the
// game's side, the planner the relays and tickets, CaptureController the
// local ports, files and pipe; sluicer's config line and command line are
// written from it.
struct TunnelRequest {
    TunnelPath exit;
    // In order of preference; at most 2 once planned.
    QList<TunnelPath> entries;
    // The extra-path allowance sluicer is given.
    std::int32_t maxPaths = 0;
    // The number of paths asked for when the planner sought entry relays;
    // 0 when it did not.
    std::int32_t requestedPaths = 0;
    // The exit's channel-1 ticket, only when tcpRanges is not empty.
    TunnelTicket tcpTicket;
    QString udpRanges;
    // Comma-separated executable names.
    QString processes;
    bool processStrict = false;
    // Game folders joined by "|".
    QString processDirs;
    QString tcpRanges;
    std::int32_t tcpProxyPort = 0;
    std::int32_t tcpQueryPort = 0;
    bool tcpResetExisting = false;
    QString pipeName;
    QString statusFile;
    // Empty for a direct start.
    QString statsFile;
    std::int64_t parentPid = 0;
};

Q_DECLARE_METATYPE(TunnelRequest)

// The request's exit relay, by isPathValid.
bool isPathValid(const TunnelRequest& request);

// Registers the records under their names, for queued connections and
// QVariant lookups by name; the planner and the ticket manager call it once
// when constructed (registering again is harmless).
void registerTunnelRecordTypes();
