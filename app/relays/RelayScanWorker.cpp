/*
 * Pings the targets in order and signals each result, then the end.
 */
#include "relays/RelayScanWorker.h"

RelayScanWorker::RelayScanWorker(QList<ScanTarget> targets, RelayPing ping, std::shared_ptr<ScanProgress> progress)
    : m_targets(std::move(targets))
    , m_ping(std::move(ping))
    , m_progress(std::move(progress))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

RelayScanWorker::~RelayScanWorker() = default;

void RelayScanWorker::run()
{
    for (const ScanTarget& target : m_targets) {
        // Checked between relays only, so a probe already running finishes and is reported first.
        if (m_progress->abortRequested.load())
            break;
        const int rtt = m_ping ? m_ping(target.host, target.port, ProbeTimeoutMs) : -1;
        emit measured(target.routeId, rtt);
        // fetch_add returns the old value, hence the 1 added.
        emit progressed(m_progress->done.fetch_add(1) + 1);
    }
    emit ended();
}
