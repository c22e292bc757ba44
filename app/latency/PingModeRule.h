#pragma once

#include <functional>

// Which probe a ping sample comes from. Relays and networks differ in whether
// they answer ICMP, so the rule finds out as it goes and keeps looking for
// ICMP to come back:
//
//   Undecided ── echo answered ──────────────────────────────► Icmp
//   Undecided ── third connect (not necessarily in a row) ───► Tcp
//   Icmp ─────── 5th echo failure in a row, connect made ────► Tcp
//   Tcp ──────── echo answered in its every 30th cycle ──────► Icmp
//
// While undecided, a failed echo is followed by a connect, whose result is
// the sample. In Icmp mode the 1st to 4th failure in a row is a lost sample
// without a connect. Every answered echo clears the failure and connect
// counts; every switch to Tcp clears all three counts.
//
// One rule per sampling thread, used by that thread only.
class PingModeRule {
public:
    enum class Mode { Undecided, Icmp, Tcp };

    // A probe's result: whole milliseconds, or -1 when it failed.
    using Probe = std::function<int()>;

    static constexpr int TcpSuccessesToDecide = 3;
    static constexpr int IcmpFailuresBeforeTcp = 4;
    static constexpr int TcpCyclesPerIcmpTry = 30;

    // One cycle: runs the probes the mode calls for, in order, and gives the sample.
    int measure(const Probe& icmp, const Probe& tcp);

    Mode mode() const { return m_mode; }

private:
    int measureUndecided(const Probe& icmp, const Probe& tcp);
    int measureIcmp(const Probe& icmp, const Probe& tcp);
    int measureTcp(const Probe& icmp, const Probe& tcp);
    void noteIcmpSuccess();
    void switchToTcp();

    Mode m_mode = Mode::Undecided;
    int m_tcpSuccesses = 0;
    int m_icmpFailures = 0;
    int m_tcpCycles = 0;
};
