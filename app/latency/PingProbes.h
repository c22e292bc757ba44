#pragma once

#include "latency/LatencyProbes.h"

#include <QString>

#include <functional>

// The two probes a ping engine samples with; tests put scripted ones in.
// Both are called on the sampling thread and must be safe there.
struct PingProbes {
    std::function<int(const QString& host, int timeoutMs)> icmp = icmpProbe;
    std::function<int(const QString& host, int port, int timeoutMs)> tcp = tcpConnectTime;
};
