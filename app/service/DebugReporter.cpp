/*
 * Queues diagnostic events and posts them to the service in batches. An event goes through record
 * into m_queue; flush, run by the timer or by a queue that has reached a full batch, copies the
 * oldest events into a request but leaves them queued. onBatchReplied removes them once the
 * service has taken or refused them. Meanwhile m_inFlight holds back a second batch, and
 * m_inFlightQueued tracks how much of the sent one is still at the front.
 */
#include "service/DebugReporter.h"

#include "service/ApiClient.h"
#include "service/GuardedCallback.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace {

const QString EventsPath = QStringLiteral("/api/debug/events");

DebugReporter* g_instance = nullptr;

QJsonObject makeEvent(const QString& kind, qint64 timeMs, const QJsonObject& data)
{
    return QJsonObject{
        {QStringLiteral("kind"), kind},
        {QStringLiteral("ts"), timeMs},
        {QStringLiteral("data"), data},
    };
}

// count must not exceed the queue's size; flush passes the smaller of that size and the batch
// limit.
QJsonArray firstEvents(const QJsonArray& queue, qsizetype count)
{
    QJsonArray batch;
    for (qsizetype i = 0; i < count; ++i)
        batch.append(queue.at(i));
    return batch;
}

} // namespace

DebugReporter::DebugReporter(ApiClient* api, const AppClock& clock, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_flushTimer(new QTimer(this))
    , m_runId(makeRunId())
    , m_clock(clock)
{
    g_instance = this;
    m_flushTimer->setInterval(FlushInterval);
    connect(m_flushTimer, &QTimer::timeout, this, [this] { flush(); });
    m_flushTimer->start();
    record(QStringLiteral("app.start"), {{QStringLiteral("version"), QCoreApplication::applicationVersion()}});
}

DebugReporter::~DebugReporter()
{
    // A newer reporter may have registered itself since; destroying the older one must leave the
    // newer one reachable.
    if (g_instance == this)
        g_instance = nullptr;
}

DebugReporter* DebugReporter::instance()
{
    return g_instance;
}

void DebugReporter::record(const QString& kind, const QJsonObject& data)
{
    m_queue.append(makeEvent(kind, m_clock.wallMs(), data));
    if (m_queue.size() > MaxQueuedEvents)
        dropOldest(m_queue.size() - MaxQueuedEvents);
    if (m_queue.size() >= MaxBatchEvents)
        flush();
}

void DebugReporter::recordThrottled(const QString& key, std::chrono::milliseconds interval, const QString& kind,
                                    const QJsonObject& data)
{
    const qint64 now = m_clock.wallMs();
    // With an interval of 5000 and a last time of 10000, an event at 14999 is skipped and one at
    // 15000 is recorded. One at 9000 is recorded too, as the clock went back.
    const auto last = m_lastThrottled.constFind(key);
    // A wall clock set back does not silence the key until it catches up again.
    if (last != m_lastThrottled.cend() && *last > 0 && now >= *last && now - *last < interval.count())
        return;
    m_lastThrottled.insert(key, now);
    record(kind, data);
}

void DebugReporter::flush()
{
    if (m_inFlight || m_queue.isEmpty() || m_api == nullptr || m_api->token().isEmpty())
        return;
    const qsizetype count = std::min(MaxBatchEvents, m_queue.size());
    const QJsonObject body{
        {QStringLiteral("appVersion"), QCoreApplication::applicationVersion()},
        {QStringLiteral("runId"), m_runId},
        {QStringLiteral("events"), firstEvents(m_queue, count)},
    };
    // Set before the post, so that a reply arriving during the call would still have the last word
    // on both members.
    m_inFlight = true;
    m_inFlightQueued = count;
    m_api->post(EventsPath, body, guardedCallback(this, [this](const ApiResponse& response) {
        onBatchReplied(response);
    }));
}

void DebugReporter::setFlushInterval(std::chrono::milliseconds interval)
{
    m_flushTimer->start(interval);
}

void DebugReporter::onBatchReplied(const ApiResponse& response)
{
    // Cleared before anything else, as the flush below returns at once while a batch is in flight.
    m_inFlight = false;
    const qsizetype sent = m_inFlightQueued;
    m_inFlightQueued = 0;
    if (response.ok || isBatchRejected(response.status))
        dropOldest(std::min(sent, m_queue.size()));
    // A long queue drains batch by batch without waiting for the timer. After a failure the next
    // try comes from the timer or from another record.
    if (response.ok && m_queue.size() >= MaxBatchEvents)
        flush();
}

// The service will never take these events: sending them again is pointless.
bool DebugReporter::isBatchRejected(int status)
{
    return status == 400 || status == 401 || status == 403 || status == 404 || status == 413;
}

void DebugReporter::dropOldest(qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        m_queue.removeFirst();
    // Example: 1000 events are queued, 50 of them in flight, and ten more arrive. The ten oldest
    // go, m_inFlightQueued falls from 50 to 40, and the reply then removes 40 events, not 50.
    if (m_inFlight)
        m_inFlightQueued = std::max<qsizetype>(0, m_inFlightQueued - count);
}

QString DebugReporter::makeRunId()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

void logDebugEvent(const QString& kind, const QJsonObject& data)
{
    if (DebugReporter* reporter = DebugReporter::instance())
        reporter->record(kind, data);
}

void logDebugEventThrottled(const QString& key, std::chrono::milliseconds interval, const QString& kind,
                            const QJsonObject& data)
{
    if (DebugReporter* reporter = DebugReporter::instance())
        reporter->recordThrottled(key, interval, kind, data);
}
