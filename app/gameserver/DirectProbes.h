#pragma once

#include "latency/LatencyProbes.h"

#include <QString>

#include <functional>

// The direct latency to one host a game talks to, outside the route. Each
// probe blocks its thread for up to its time limit and opens and closes its
// own socket; -1 is a failure of any kind.

// The game-server UDP echo: two exchanges, the faster round trip in ms; the
// first alone when the second fails. -1 at once, with nothing sent, for a port
// outside 1..65535 or an ip that is no dotted IPv4 literal.
int udpEchoProbe(const QString& ip, int port, int timeoutMs);

// The time a TCP handshake takes; a refused connection is -1, as is every
// input udpEchoProbe refuses. Closing resets the connection.
int tcpConnectProbe(const QString& ip, int port, int timeoutMs);

// One direct measurement as GameLink hands it to a pool thread: copies of
// everything, nothing shared.
struct DirectProbeJob {
    QString key; // GameLink's direct-probe key, handed back with the result
    QString ip;
    int port = 0;
    bool tcp = false;
    bool voice = false; // a UDP voice endpoint
};

// The three measurements a job chooses from; the defaults are the real ones.
struct DirectProbeFunctions {
    std::function<int(const QString& ip, int port, int timeoutMs)> udpEcho = udpEchoProbe;
    std::function<int(const QString& host, int timeoutMs)> icmp = icmpProbe;
    std::function<int(const QString& ip, int port, int timeoutMs)> tcpConnect = tcpConnectProbe;
};

// The job's measurement: the echo first for a voice endpoint (and nothing
// else on a voice server's own ports), then ICMP, then TCP connects to the
// endpoint's own TCP port, to 443 and to 80. The first result of 0 or more
// wins; -1 when none gives one.
int measureDirect(const DirectProbeJob& job, const DirectProbeFunctions& probes);
