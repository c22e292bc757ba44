#pragma once

#include "common/AppClock.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>

class ApiClient;
class QTimer;
struct ApiResponse;

// The service event log. The program keeps no log of its own: back-end code
// records diagnostic events (a kind such as "connect.start" and a small JSON
// object), and the reporter sends them in batches to the service, which keeps
// them per run of the program under the run id.
//
// Events wait in a queue until the service has them; while nobody is signed
// in they only wait. The queue keeps the newest MaxQueuedEvents. At most one
// batch is in flight:
//
//   idle --flush (signed in, queue not empty)--> in flight --reply--> idle
//
// A rejected batch (400, 401, 403, 404, 413) is dropped, any other failure
// keeps it for a later flush, so the service may see an event twice when only
// a reply was lost.
//
// The reporter that exists last is the process-wide one that logDebugEvent and
// logDebugEventThrottled reach. GUI thread only.
class DebugReporter : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype MaxQueuedEvents = 1000;
    static constexpr qsizetype MaxBatchEvents = 50;
    static constexpr std::chrono::milliseconds FlushInterval{15000};

    // Records "app.start", so that event opens every run. Events carry the
    // wall clock's time, and the throttle counts on it too; the clock
    // outlives the reporter.
    DebugReporter(ApiClient* api, const AppClock& clock, QObject* parent = nullptr);
    ~DebugReporter() override;

    // The process-wide reporter; null when none exists.
    static DebugReporter* instance();

    void record(const QString& kind, const QJsonObject& data);
    // As record, but at most one event per key within the interval.
    void recordThrottled(const QString& key, std::chrono::milliseconds interval, const QString& kind,
                         const QJsonObject& data);
    // Sends the oldest events, unless a batch is in flight, the queue is empty
    // or nobody is signed in.
    void flush();

    // 1 to 16 lower-case hexadecimal digits, random per run; problem reports
    // carry it so the service can join them to the run's events.
    QString runId() const { return m_runId; }
    // Events the service has not accepted yet, oldest first.
    QJsonArray queuedEvents() const { return m_queue; }

    // Test seam; the program keeps FlushInterval.
    void setFlushInterval(std::chrono::milliseconds interval);

private:
    void onBatchReplied(const ApiResponse& response);
    void dropOldest(qsizetype count);
    static bool isBatchRejected(int status);
    static QString makeRunId();

    ApiClient* m_api = nullptr;
    QTimer* m_flushTimer = nullptr;
    QJsonArray m_queue;
    QString m_runId;
    bool m_inFlight = false;
    // How many events of the batch in flight are still at the queue's front:
    // the cap may have dropped some of them before the reply, and the reply
    // must not remove newer events in their place.
    qsizetype m_inFlightQueued = 0;
    QHash<QString, qint64> m_lastThrottled;
    const AppClock& m_clock;
};

// The interval of the writers that report at the pace of a measurement loop.
inline constexpr std::chrono::milliseconds ThrottledEventInterval{5000};

// Records on the process-wide reporter; does nothing when there is none.
void logDebugEvent(const QString& kind, const QJsonObject& data = {});
void logDebugEventThrottled(const QString& key, std::chrono::milliseconds interval, const QString& kind,
                            const QJsonObject& data = {});
