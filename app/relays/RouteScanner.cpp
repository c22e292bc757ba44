/*
 * Measures the relays on a worker thread, one scan at a time, and writes the results into the
 * RouteModel. rescan copies the targets, clears the old pings and starts a worker; its signals
 * come back as new pings, a progress count and the end of the scan. A shared ScanProgress carries
 * the abort request the other way.
 */
#include "relays/RouteScanner.h"

#include "latency/LatencyProbes.h"
#include "relays/RouteModel.h"

#include <QDeadlineTimer>

RouteScanner::RouteScanner(RouteModel* model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_probe(pingHost)
{
}

RouteScanner::~RouteScanner()
{
    // Must come before the wait, which would otherwise be spent on a scan nobody has told to stop.
    if (m_progress)
        m_progress->abortRequested.store(true);
    if (m_worker)
        m_worker->wait(QDeadlineTimer(m_stopWait.count()));
}

void RouteScanner::setProbe(RelayPing probe)
{
    m_probe = std::move(probe);
}

void RouteScanner::setStopWait(std::chrono::milliseconds wait)
{
    m_stopWait = wait;
}

void RouteScanner::periodicRescan(bool routeOn)
{
    if (!routeOn)
        rescan();
}

void RouteScanner::rescan()
{
    // A call during a scan is dropped, not queued; m_scanning stays set until onEnded.
    if (m_scanning || !m_model || m_model->count() == 0)
        return;
    // The worker gets plain copies because the model belongs to the GUI thread.
    QList<ScanTarget> targets = snapshot();
    // Every relay shows as unmeasured until its new result arrives.
    m_model->resetPings();

    m_progress = std::make_shared<ScanProgress>();
    m_progress->total.store(static_cast<std::int32_t>(targets.size()));
    m_done = 0;
    m_total = static_cast<int>(targets.size());
    emit progressChanged();
    m_scanning = true;
    emit scanningChanged();

    // The previous worker has posted its end; whatever it still does until
    // its thread returns no longer reaches this scanner.
    if (m_worker)
        m_worker->disconnect(this);
    m_worker = new RelayScanWorker(std::move(targets), m_probe, m_progress);
    // Connected before the start, so that no early result is missed.
    connect(m_worker, &RelayScanWorker::measured, this, &RouteScanner::onMeasured);
    connect(m_worker, &RelayScanWorker::progressed, this, &RouteScanner::onProgressed);
    connect(m_worker, &RelayScanWorker::ended, this, &RouteScanner::onEnded);
    m_worker->start(QThread::InheritPriority);
}

QList<ScanTarget> RouteScanner::snapshot() const
{
    QList<ScanTarget> targets;
    targets.reserve(m_model->count());
    for (int row = 0; row < m_model->count(); ++row) {
        const QVariantMap relay = m_model->get(row);
        targets.append(ScanTarget{relay.value(QStringLiteral("id")).toInt(), relay.value(QStringLiteral("host")).toString(),
                                  relay.value(QStringLiteral("udpPort")).toInt()});
    }
    return targets;
}

void RouteScanner::onMeasured(int routeId, int rttMs)
{
    if (m_model)
        m_model->setPing(routeId, rttMs);
}

void RouteScanner::onProgressed(int done)
{
    m_done = done;
    emit progressChanged();
}

void RouteScanner::onEnded()
{
    if (m_scanning) {
        m_scanning = false;
        emit scanningChanged();
    }
    // Comes after m_scanning is cleared, so a handler may call rescan straight away.
    emit finished();
}
