/*
 * Picks the probe for each sample from the current mode and moves between modes on the results.
 * The counters live across cycles, so every measurement depends on those before it.
 */
#include "latency/PingModeRule.h"

int PingModeRule::measure(const Probe& icmp, const Probe& tcp)
{
    switch (m_mode) {
    case Mode::Undecided:
        return measureUndecided(icmp, tcp);
    case Mode::Icmp:
        return measureIcmp(icmp, tcp);
    case Mode::Tcp:
        return measureTcp(icmp, tcp);
    }
    return -1;
}

int PingModeRule::measureUndecided(const Probe& icmp, const Probe& tcp)
{
    if (const int echo = icmp(); echo >= 0) {
        noteIcmpSuccess();
        m_mode = Mode::Icmp;
        return echo;
    }
    const int connect = tcp();
    // A failed connect is not counted, but leaves earlier successes standing.
    if (connect >= 0 && ++m_tcpSuccesses >= TcpSuccessesToDecide)
        switchToTcp();
    return connect;
}

int PingModeRule::measureIcmp(const Probe& icmp, const Probe& tcp)
{
    if (const int echo = icmp(); echo >= 0) {
        noteIcmpSuccess();
        return echo;
    }
    // Failures 1 to 4 return here. If the connect below fails too, the count stays above the
    // limit, so later cycles keep trying both probes until one answers.
    if (++m_icmpFailures <= IcmpFailuresBeforeTcp)
        return -1;
    const int connect = tcp();
    if (connect >= 0)
        switchToTcp();
    return connect;
}

int PingModeRule::measureTcp(const Probe& icmp, const Probe& tcp)
{
    if (++m_tcpCycles >= TcpCyclesPerIcmpTry) {
        // Reset before the echo, so a failed try waits another 30 cycles.
        m_tcpCycles = 0;
        if (const int echo = icmp(); echo >= 0) {
            noteIcmpSuccess();
            m_mode = Mode::Icmp;
            return echo;
        }
    }
    return tcp();
}

void PingModeRule::noteIcmpSuccess()
{
    m_icmpFailures = 0;
    m_tcpSuccesses = 0;
}

void PingModeRule::switchToTcp()
{
    m_mode = Mode::Tcp;
    m_tcpSuccesses = 0;
    m_icmpFailures = 0;
    m_tcpCycles = 0;
}
