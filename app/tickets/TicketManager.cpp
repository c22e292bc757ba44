/*
 * Keeps relay tickets per channel, fetched in chunks whose replies meet in one shared completion.
 * Both ensure and the renewal timers go through request; onChunkReply stores what arrives, and
 * onRenewed arms the timer again. An epoch number ties each chunk to the state it was sent under,
 * so that clear can disown replies still on their way. Probes use the same path: they wait for a
 * channel-1 ticket, send it along, and after a 401 fetch a new one and try once more.
 */
#include "tickets/TicketManager.h"

#include "service/ApiClient.h"
#include "tickets/RelayProbe.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString TicketsPath = QStringLiteral("/api/tunnel/tickets");

bool isRefusal(int status)
{
    return status == 401 || status == 403;
}

QJsonObject ticketsBody(int channel, const QList<int>& serverIds)
{
    QJsonArray servers;
    for (const int id : serverIds)
        servers.append(id);
    return QJsonObject{{QStringLiteral("servers"), servers}, {QStringLiteral("channel"), channel}};
}

// Splits the ids in order; 70 ids at size 32 give chunks of 32, 32 and 6. The size must be above
// 0, or the loop would not advance.
QList<QList<int>> chunked(const QList<int>& serverIds, int size)
{
    QList<QList<int>> chunks;
    for (qsizetype at = 0; at < serverIds.size(); at += size)
        chunks.append(serverIds.mid(at, size));
    return chunks;
}

// A whole number from the reply; anything else reads as the fallback.
int wholeNumber(const QJsonValue& value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The range is checked before the cast, because converting an out-of-range double to int is
    // undefined. A value such as 30.5 gives the fallback instead of being cut to 30.
    if (number != std::trunc(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(number);
}

} // namespace

// Shared by the chunks of one request; the completion runs once, after the
// last chunk's reply.
struct TicketManager::Pending {
    int remaining = 0;
    bool ok = true;
    Completion done;
};

TicketManager::TicketManager(ApiClient* api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{
    for (int channel = 0; channel < 2; ++channel) {
        QTimer* timer = new QTimer(this);
        // The timer does not repeat: onRenewed arms it again after the reply, or setServers does
        // when the list is set anew.
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, channel] { renewNow(channel); });
        m_channels[channel].renewTimer = timer;
    }
}

TicketManager::~TicketManager() = default;

TicketManager::Channel& TicketManager::channelFor(int channel)
{
    return m_channels[channel == 1 ? 1 : 0];
}

const TicketManager::Channel& TicketManager::channelFor(int channel) const
{
    return m_channels[channel == 1 ? 1 : 0];
}

void TicketManager::ensure(int channel, const QList<int>& serverIds, Completion done)
{
    QList<int> wanted;
    for (const int id : serverIds) {
        if (id < 1 || wanted.contains(id))
            continue;
        // A ticket with 15 seconds left counts as missing here, since ticketFor hands out nothing
        // below the 20 seconds asked for.
        if (!isTicketValid(ticketFor(channel, id, DueWithinMs)))
            wanted.append(id);
    }
    if (wanted.isEmpty()) {
        if (done)
            done(true);
        return;
    }
    request(channel, wanted, std::move(done));
}

TunnelTicket TicketManager::ticketFor(int channel, int serverId, std::int64_t minimumRemainingMs) const
{
    const auto& tickets = channelFor(channel).tickets;
    const auto found = tickets.constFind(serverId);
    if (found == tickets.cend() || !isTicketValid(*found) || found->remainingMs() < minimumRemainingMs)
        return {};
    return *found;
}

void TicketManager::setServers(int channel, const QList<int>& serverIds)
{
    Channel& record = channelFor(channel);
    record.tracked = serverIds;
    if (serverIds.isEmpty()) {
        record.renewTimer->stop();
        return;
    }
    const bool allFresh = std::all_of(serverIds.cbegin(), serverIds.cend(), [this, channel](int id) {
        return isTicketValid(ticketFor(channel, id, DueWithinMs));
    });
    // Interval 0 renews on the next pass of the event loop, not within this call. One missing or
    // due ticket is enough for that, and the whole list is then requested.
    armRenewal(channel, allFresh ? m_renewIntervalMs : 0);
}

void TicketManager::clear()
{
    // Without the new epoch, a reply still on its way would pass as current and refill the tables
    // emptied below.
    ++m_epoch;
    for (Channel& record : m_channels) {
        record.renewTimer->stop();
        record.tickets.clear();
        record.tracked.clear();
    }
}

int TicketManager::armedRenewalMs(int channel) const
{
    const QTimer* timer = channelFor(channel).renewTimer;
    return timer->isActive() ? timer->interval() : -1;
}

void TicketManager::armRenewal(int channel, int intervalMs)
{
    channelFor(channel).renewTimer->start(intervalMs);
}

void TicketManager::request(int channel, const QList<int>& serverIds, Completion done)
{
    // Nothing to ask for counts as success, a missing client as failure.
    if (!m_api || serverIds.isEmpty()) {
        if (done)
            done(serverIds.isEmpty());
        return;
    }
    const QList<QList<int>> chunks = chunked(serverIds, MaxIdsPerRequest);
    auto pending = std::make_shared<Pending>();
    // The full count is set before the first post, because a reply may arrive during the call;
    // counting up per post could then reach zero early and complete too soon.
    pending->remaining = int(chunks.size());
    pending->done = std::move(done);
    for (const QList<int>& ids : chunks) {
        const Chunk chunk{channel, m_epoch, ids};
        m_api->post(TicketsPath, ticketsBody(channel, ids),
                    [self = QPointer<TicketManager>(this), chunk, pending](const ApiResponse& response) {
                        // Once the manager is gone the reply is dropped, and the request's
                        // completion does not run.
                        if (self)
                            self->onChunkReply(chunk, response, pending);
                    });
    }
}

void TicketManager::onChunkReply(const Chunk& chunk, const ApiResponse& response,
                                 const std::shared_ptr<Pending>& pending)
{
    const bool current = chunk.epoch == m_epoch;
    bool chunkOk = false;
    if (current && isRefusal(response.status)) {
        const QString code = response.doc.object().value(QLatin1String("code")).toString();
        // One refused chunk drops the tickets of both channels. The epoch moves on too, so chunks
        // already sent turn stale and do not report the refusal again.
        clear();
        Q_EMIT denied(response.status, code);
    } else if (current && response.ok) {
        chunkOk = storeTickets(chunk, response);
    }
    if (!chunkOk)
        pending->ok = false;
    // Stale and failed chunks count down as well; otherwise the completion would wait forever.
    if (--pending->remaining == 0 && pending->done)
        pending->done(pending->ok);
}

// The interval is held to 5 to 300 seconds: a renewAfter of 2 gives 5000 ms, and a missing one
// gives 30000. A missing maxPaths keeps the last allowance, while one that is not a whole number
// sets it to 0.
void TicketManager::takeReplySettings(const ApiResponse& response)
{
    const QJsonObject reply = response.doc.object();
    const int renewSeconds = wholeNumber(reply.value(QLatin1String("renewAfter")), DefaultRenewSeconds);
    m_renewIntervalMs = std::clamp(renewSeconds, MinRenewSeconds, MaxRenewSeconds) * 1000;
    if (reply.contains(QLatin1String("maxPaths")))
        m_maxPaths = std::clamp(wholeNumber(reply.value(QLatin1String("maxPaths")), 0), 0, MaxAllowance);
}

// True when every id of the chunk now has a valid ticket, an older one
// included; what did arrive is kept either way.
bool TicketManager::storeTickets(const Chunk& chunk, const ApiResponse& response)
{
    takeReplySettings(response);
    Channel& record = channelFor(chunk.channel);
    QList<int> changed;
    const QJsonArray items = response.doc.object().value(QLatin1String("tickets")).toArray();
    for (const QJsonValue& item : items) {
        std::optional<TunnelTicket> ticket = parseTunnelTicket(item.toObject());
        // Unreadable tickets and those for ids this chunk did not ask for are skipped, without
        // failing the chunk by themselves.
        if (!ticket || !chunk.ids.contains(ticket->serverId))
            continue;
        const auto previous = record.tickets.constFind(ticket->serverId);
        // The comparison must come before the insert, which overwrites the previous ticket and may
        // invalidate the iterator.
        if (previous != record.tickets.cend() && !previous->sessionId.isEmpty()
            && previous->sessionId != ticket->sessionId && !changed.contains(ticket->serverId))
            changed.append(ticket->serverId);
        record.tickets.insert(ticket->serverId, std::move(*ticket));
    }
    const bool complete = std::all_of(chunk.ids.cbegin(), chunk.ids.cend(), [&record](int id) {
        const auto found = record.tickets.constFind(id);
        return found != record.tickets.cend() && isTicketValid(*found);
    });
    // Signalled only after every ticket is stored, so a slot that calls ticketFor finds the new
    // session's ticket.
    for (const int serverId : changed)
        Q_EMIT sessionChanged(chunk.channel, serverId);
    return complete;
}

void TicketManager::renewNow(int channel)
{
    // This copy travels with the request, so that onRenewed can tell whether the tracked list
    // changed meanwhile.
    const QList<int> renewing = channelFor(channel).tracked;
    if (renewing.isEmpty())
        return;
    request(channel, renewing, [self = QPointer<TicketManager>(this), channel, renewing](bool ok) {
        if (self)
            self->onRenewed(channel, renewing, ok);
    });
}

void TicketManager::onRenewed(int channel, const QList<int>& renewing, bool ok)
{
    // A changed list has already re-armed or stopped the timer itself.
    if (channelFor(channel).tracked != renewing)
        return;
    // A single failed chunk fails the whole renewal: nothing is signalled, though tickets that did
    // arrive stay stored, and the next try follows after 5 seconds.
    if (ok) {
        QList<TunnelTicket> tickets;
        for (const int id : renewing) {
            TunnelTicket ticket = ticketFor(channel, id, 0);
            if (isTicketValid(ticket))
                tickets.append(std::move(ticket));
        }
        Q_EMIT renewed(channel, tickets);
    }
    // The list is read again because a slot of renewed may have emptied it through setServers or
    // clear; arming then would restart a stopped channel.
    if (!channelFor(channel).tracked.isEmpty())
        armRenewal(channel, ok ? m_renewIntervalMs : RetryAfterFailureMs);
}

void TicketManager::probe(TicketManager* manager, QNetworkAccessManager* network, int routeId, const QUrl& url,
                          int limitMs, QObject* context, ProbeCompletion done)
{
    // The call is shared by the callbacks of each step, so it lives until the last of them is
    // gone.
    auto call = std::make_shared<ProbeCall>(
        ProbeCall{manager, network, routeId, url, limitMs, context, std::move(done)});
    if (!manager) {
        sendProbe(call, false, false);
        return;
    }
    // Asks for at least 20 seconds of life, so the ticket does not run out while the probe is
    // under way.
    manager->ensure(1, {routeId}, sendOnceTicketed(call, false));
}

TicketManager::Completion TicketManager::sendOnceTicketed(const std::shared_ptr<ProbeCall>& call, bool retried)
{
    return [call, retried](bool ok) {
        if (!call->context)
            return;
        if (!ok) {
            call->done(-1);
            return;
        }
        sendProbe(call, true, retried);
    };
}

void TicketManager::sendProbe(const std::shared_ptr<ProbeCall>& call, bool useTicket, bool retried)
{
    if (!call->context)
        return;
    if (!call->network) {
        call->done(-1);
        return;
    }
    QByteArray header;
    if (useTicket) {
        // Looked up afresh, since the ticket may have been cleared or have expired since the
        // request. Any time left will do here, as the renewal was already asked for.
        const TunnelTicket ticket = call->manager ? call->manager->ticketFor(1, call->routeId, 0) : TunnelTicket{};
        if (!isTicketValid(ticket)) {
            call->done(-1);
            return;
        }
        header = ticket.ticket.toBase64();
    }
    QNetworkReply* reply = call->network->get(probeRequest(call->url, header, call->limitMs));
    limitProbeReply(reply);
    // The reply goes whether or not anyone still wants the answer.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // With context as the receiver, Qt drops this connection when context is destroyed, so done is
    // not called for it. The reply is still readable here, because deleteLater takes effect only
    // back in the event loop.
    connect(reply, &QNetworkReply::finished, call->context.data(), [call, reply, useTicket, retried] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The retried flag ends the cycle: a second 401 falls through and is reported as -1.
        if (status == 401 && useTicket && call->manager && !retried) {
            onProbeRefused(call);
            return;
        }
        call->done(probeReplyResult(reply));
    });
}

// The relay did not take the ticket: one forced renewal, then one more try.
void TicketManager::onProbeRefused(const std::shared_ptr<ProbeCall>& call)
{
    // Goes to request directly, because ensure would find the refused ticket still fresh by its
    // times and fetch nothing.
    call->manager->request(1, {call->routeId}, sendOnceTicketed(call, true));
}
