#pragma once

#include <QString>

// The blocking probes behind every latency figure. Each blocks the calling
// thread (at least a second for an unanswered ICMP echo), so they run on
// worker threads only; they are reentrant. Results are whole milliseconds on
// the steady clock; -1 is a failure of any kind, never an exception.

// An ICMP echo of 32 zero bytes to the host's first IPv4 address, waiting the
// larger of timeoutMs and 1000 ms. -1 at once when the system refuses the
// ping socket, so that callers fall back to a TCP connect.
int icmpProbe(const QString& host, int timeoutMs);

// The time to open a TCP connection, name lookup included; the connection is
// closed at once. A port outside 1..65535 gives -1 without a packet sent.
int tcpConnectTime(const QString& host, int port, int timeoutMs);

// icmpProbe, and tcpConnectTime when the echo failed.
int pingHost(const QString& host, int port, int timeoutMs);
