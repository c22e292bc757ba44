#pragma once

#include "relays/ScanProgress.h"
#include "relays/ScanTarget.h"

#include <QList>
#include <QThread>

#include <cstdint>
#include <functional>
#include <memory>

// Measures one scan's relays, one after another, on a thread of its own.
//
// Results leave only as signals, which reach the scanner on the GUI thread
// as queued calls; Qt drops those still queued when the scanner is
// destroyed, so a worker that outlives it posts into nothing. The worker
// touches only its own copy of the relays, of the probe and its share of
// the progress.
//
// It has no parent and deletes itself once its thread has ended: nobody else
// deletes it, so nothing is deleted while it runs.
class RelayScanWorker : public QThread {
    Q_OBJECT

public:
    // Blocks; the round trip in ms, -1 when the relay did not answer.
    using RelayPing = std::function<int(const QString& host, int port, int timeoutMs)>;

    // The TCP fallback's limit for each relay.
    static constexpr int ProbeTimeoutMs = 900;

    // A null probe measures every relay as -1.
    RelayScanWorker(QList<ScanTarget> targets, RelayPing ping, std::shared_ptr<ScanProgress> progress);
    ~RelayScanWorker() override;

Q_SIGNALS:
    void measured(int routeId, int rttMs);
    // Relays measured so far in this scan.
    void progressed(int done);
    // The last relay was measured, or the scan was aborted.
    void ended();

protected:
    void run() override;

private:
    const QList<ScanTarget> m_targets;
    const RelayPing m_ping;
    const std::shared_ptr<ScanProgress> m_progress;
};
