/*
 * Keeps the inputs, the baseline and the last comparison shown, and recomputes the whole
 * comparison whenever one of them changes. Input setters and baseline changes all end in decide(),
 * which signals only when there is something new to read.
 */
#include "routesview/PingComparer.h"

#include "routesview/RouteSelection.h"

#include <QCoreApplication>
#include <QEvent>

PingComparer::PingComparer(QObject* parent)
    : QObject(parent)
{
    // Installing or removing a translation tells the application object alone.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    decide(false);
}

void PingComparer::setBaselineMs(int ms)
{
    setBaseline({ms, m_baseline.ip});
}

void PingComparer::setBaselineIp(const QString& ip)
{
    setBaseline({m_baseline.ms, ip});
}

void PingComparer::linkMeasured(int directMs)
{
    assign(m_facts.linkDirectMs, directMs);
    // Must follow the assignment above, since the new baseline is derived from the direct ping in
    // m_facts.
    setBaseline(PingComparison::baselineAfter(m_facts, m_baseline));
}

void PingComparer::forgetBaseline()
{
    setBaseline({});
}

bool PingComparer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        decide(false);
    return QObject::eventFilter(watched, event);
}

void PingComparer::setBaseline(const PingComparison::Baseline& baseline)
{
    if (baseline == m_baseline)
        return;
    m_baseline = baseline;
    decide(true);
}

void PingComparer::decide(bool baselineMoved)
{
    const PingComparison shown =
        PingComparison::from(m_facts, RouteSelection::from(m_facts), m_estimateMs, m_baseline);
    // The baseline properties notify through the same signal, so a moved baseline has to emit even
    // if the comparison is equal.
    if (shown == m_shown && !baselineMoved)
        return;
    m_shown = shown;
    emit changed();
}
