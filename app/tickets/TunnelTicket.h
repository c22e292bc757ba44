#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

// One relay ticket as the application keeps it. Channel 0 tickets open the
// UDP tunnel (exit and entry relays), channel 1 tickets the TCP stream and
// the relay probes. sessionKey and ticket are secrets: never log them.
//
// Validity is the deadline alone, counted on the monotonic clock from the
// moment the ticket was parsed; the service's wall-clock times are carried,
// never compared with ours.
struct TunnelTicket {
    static constexpr qsizetype SessionIdSize = 8;
    static constexpr qsizetype SessionKeySize = 32;

    std::int32_t serverId = 0;
    std::uint32_t relayId = 0;
    QString host;
    std::int32_t udpPort = 0;
    std::int32_t tcpPort = 0;
    std::int32_t httpPort = 0;
    std::int32_t keyId = 0;
    std::int32_t maxPaths = 0;
    QByteArray sessionId;
    QByteArray ticket;
    QByteArray sessionKey;
    std::int64_t expiresAt = 0;
    QDeadlineTimer deadline{QDeadlineTimer::Forever, Qt::CoarseTimer};

    // Milliseconds of validity left, never below 0; 0 as well for a deadline
    // that never expires, which only an empty ticket has.
    std::int64_t remainingMs() const;
};

Q_DECLARE_METATYPE(TunnelTicket)

// The three byte fields have their sizes and the deadline has not passed.
bool isTicketValid(const TunnelTicket& ticket);

// One item of the service's ticket reply, checked whole: ids and key as hex of
// the right length, the blob matching the item's relay and session ids, a
// lifetime of 1 to 600 s. Nothing for any failure, so no caller ever sees
// half a ticket. A dotted IPv4 host comes back in its canonical form.
std::optional<TunnelTicket> parseTunnelTicket(const QJsonObject& item);
