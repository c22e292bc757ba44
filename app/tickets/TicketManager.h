#pragma once

#include "tickets/TunnelTicket.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

class ApiClient;
class QNetworkAccessManager;
class QTimer;
struct ApiResponse;

// The application's relay tickets, in two channels: 0 for sluicer's UDP
// tunnel (exit and entry relays), 1 for the local proxy's TCP stream to the
// exit relay and for the relay probes. Fetches missing or nearly spent
// tickets from the service, keeps the tracked relays' tickets renewed on a
// timer and tells its owner about each renewal and about a refusal.
//
// Channel 1 selects the second channel; any other number the first, though
// the number goes to the service as given.
//
// Completions may run before the call that caused them returns. Tickets are
// secrets: nothing here logs them. GUI thread only.
class TicketManager : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(bool ok)>;
    using ProbeCompletion = std::function<void(int rttMs)>;

    static constexpr int MaxIdsPerRequest = 32;
    // A ticket with less time left is renewed before anyone relies on it.
    static constexpr std::int64_t DueWithinMs = 20000;
    static constexpr int DefaultRenewSeconds = 30;
    static constexpr int MinRenewSeconds = 5;
    static constexpr int MaxRenewSeconds = 300;
    static constexpr int MaxAllowance = 8;
    static constexpr int RetryAfterFailureMs = 5000;

    explicit TicketManager(ApiClient* api, QObject* parent = nullptr);
    ~TicketManager() override;

    // Requests the tickets among serverIds that are missing or due (ids below
    // 1 and repeats left out); true at once when none is.
    void ensure(int channel, const QList<int>& serverIds, Completion done);
    // A copy of the stored ticket when it is valid with at least that much
    // time left; an empty ticket otherwise.
    TunnelTicket ticketFor(int channel, int serverId, std::int64_t minimumRemainingMs) const;
    // The relays whose tickets the channel keeps renewed; an empty list
    // stops the channel.
    void setServers(int channel, const QList<int>& serverIds);
    // Forgets every ticket and tracked list; replies still in flight count
    // as failed.
    void clear();

    // The extra-path allowance the service named last, 0..8.
    int maxPaths() const { return m_maxPaths; }
    // The interval the channel's next renewal is armed with; -1 while idle.
    int armedRenewalMs(int channel) const;

    // The relay's round-trip time to the URL's target, in ms, or -1. With a
    // manager the probe carries the relay's channel-1 ticket and is retried
    // once after a forced renewal when the relay refuses it. Nothing is
    // reported once context is gone.
    static void probe(TicketManager* manager, QNetworkAccessManager* network, int routeId, const QUrl& url,
                      int limitMs, QObject* context, ProbeCompletion done);

Q_SIGNALS:
    // The valid tickets of the tracked relays, in tracked order.
    void renewed(int channel, const QList<TunnelTicket>& tickets);
    // A reply gave a relay a new session while its previous ticket had one.
    void sessionChanged(int channel, int serverId);
    // The service refused tickets (401 or 403); code is empty when it gave none.
    void denied(int status, const QString& code);

private:
    struct Channel {
        QHash<int, TunnelTicket> tickets;
        QList<int> tracked;
        QTimer* renewTimer = nullptr;
    };
    struct Pending;
    struct Chunk {
        int channel = 0;
        int epoch = 0;
        QList<int> ids;
    };
    struct ProbeCall {
        QPointer<TicketManager> manager;
        QNetworkAccessManager* network = nullptr;
        int routeId = 0;
        QUrl url;
        int limitMs = 0;
        QPointer<QObject> context;
        ProbeCompletion done;
    };

    Channel& channelFor(int channel);
    const Channel& channelFor(int channel) const;

    void request(int channel, const QList<int>& serverIds, Completion done);
    void onChunkReply(const Chunk& chunk, const ApiResponse& response, const std::shared_ptr<Pending>& pending);
    bool storeTickets(const Chunk& chunk, const ApiResponse& response);
    void takeReplySettings(const ApiResponse& response);
    void renewNow(int channel);
    void onRenewed(int channel, const QList<int>& renewing, bool ok);
    void armRenewal(int channel, int intervalMs);

    // Sends the probe with the relay's ticket once the ticket request went
    // well; -1 when it failed, nothing once the context is gone.
    static Completion sendOnceTicketed(const std::shared_ptr<ProbeCall>& call, bool retried);
    static void sendProbe(const std::shared_ptr<ProbeCall>& call, bool useTicket, bool retried);
    static void onProbeRefused(const std::shared_ptr<ProbeCall>& call);

    ApiClient* m_api = nullptr;
    Channel m_channels[2];
    int m_maxPaths = 0;
    int m_renewIntervalMs = DefaultRenewSeconds * 1000;
    int m_epoch = 0;
};
