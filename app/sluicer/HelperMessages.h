#pragma once

#include "tickets/TunnelPath.h"
#include "tickets/TunnelRequest.h"
#include "tickets/TunnelTicket.h"

#include <QByteArray>
#include <QList>
#include <QStringView>

// The lines the application writes to sluicer's pipe. Each is one compact JSON
// object and a line feed, built straight into one buffer sized up front: keys
// and tickets are written into it digit by digit, never through a QString or
// a JSON document, and the buffer never grows, so no reallocation leaves a
// stray copy behind. Hand the line to HelperPipe::send by moving it; the pipe
// wipes it once written or dropped.

// {"type":"config","maxPaths":n,"relays":[exit, entries...]}: the exit with
// the role "exit", then every entry with "entry", in the request's order.
QByteArray configMessage(const TunnelRequest& request);

// {"type":"renew","relays":[...]}: the ticket fields of every ticket that
// isTicketValid accepts, in the given order; the array may be empty.
QByteArray renewMessage(const QList<TunnelTicket>& tickets);

// One relay entry appended to a line: the path's ticket fields with its role,
// the path's serverId, its host (canonical dotted IPv4) and UDP port.
void appendRelayJson(QByteArray& line, const TunnelPath& path, QStringView role);

// The ticket part of a relay entry appended to a line: serverId, sessionId
// (hex), ticket (standard base64 with padding), sessionKey (hex) and the
// milliseconds of validity left.
void appendTicketJson(QByteArray& line, const TunnelTicket& ticket);
