#pragma once

#include "relays/RelayScanWorker.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

class RouteModel;

// Measures the ping from this computer to every relay of the route model,
// one relay after another on a worker thread, and writes each result into
// the model, which then ranks the relays. One scan at a time: a rescan while
// one runs is refused.
//
//   idle --rescan (relays listed)--> scanning --last relay / abort--> idle
//
// `done` counts from 0 to `total` during a scan and keeps its last value.
// Lives on the GUI thread; the worker reaches it only by queued calls.
class RouteScanner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool scanning READ isScanning NOTIFY scanningChanged)
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)

public:
    using RelayPing = RelayScanWorker::RelayPing;

    static constexpr std::chrono::milliseconds StopWait{4000};

    // The model may be null: there is nothing to scan then.
    explicit RouteScanner(RouteModel* model, QObject* parent = nullptr);
    // Stops a running scan before its next relay. A worker still measuring
    // after the stop wait is left to end, and delete itself, on its own.
    ~RouteScanner() override;

    bool isScanning() const { return m_scanning; }
    int done() const { return m_done; }
    int total() const { return m_total; }

    // Nothing while a scan runs or when no relay is listed.
    Q_INVOKABLE void rescan();
    // The minute's rescan: none while a route is on. A new relay list is
    // still measured at once (rescan), route on or not.
    void periodicRescan(bool routeOn);

    // The probe the next scans use; pingHost unless replaced.
    void setProbe(RelayPing probe);
    // How long the destructor waits for a worker; StopWait unless replaced.
    void setStopWait(std::chrono::milliseconds wait);

Q_SIGNALS:
    void scanningChanged();
    void progressChanged();
    void finished();

private:
    QList<ScanTarget> snapshot() const;
    void onMeasured(int routeId, int rttMs);
    void onProgressed(int done);
    void onEnded();

    RouteModel* m_model = nullptr;
    RelayPing m_probe;
    std::chrono::milliseconds m_stopWait = StopWait;
    std::shared_ptr<ScanProgress> m_progress;
    QPointer<RelayScanWorker> m_worker;
    bool m_scanning = false;
    int m_done = 0;
    int m_total = 0;
};
