#pragma once

#include <QString>

#include <cstdint>

// One relay as a scan measures it: the scan works on its own copy of the
// list, so a list that changes meanwhile does not disturb it.
struct ScanTarget {
    std::int32_t routeId = 0;
    QString host;
    // The relay's UDP port: a TCP connect to the same number stands in for
    // the ping when the relay does not answer ICMP.
    std::int32_t port = 0;
};
