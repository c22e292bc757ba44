#pragma once

#include "RelayPlan.h"
#include "RenewMessage.h"
#include "StatLine.h"

namespace sluicer {

// The relay side of sluicer as the start-up drives it, in this order:
// openPaths (one connected UDP socket per path, voice-class marking),
// startThreads (receive and timer), greetAll (a hello on every path), then
// exitPathEstablished is polled until the exit relay acknowledged. renew()
// comes from the pipe watcher at any time after startThreads; stopThreads()
// joins what startThreads started, and close() says goodbye and wipes keys.
class RelayTunnel {
public:
    virtual ~RelayTunnel() = default;

    // false when a path's socket could not be made or connected.
    virtual bool openPaths(RelayPlan plan) = 0;
    virtual void startThreads() = 0;
    virtual void greetAll() = 0;
    virtual bool exitPathEstablished() = 0;
    // Installs the renewed session on every path of that server and greets it again.
    virtual void renew(const SessionRenewal& renewal) = 0;
    virtual void stopThreads() = 0;
    virtual void close() = 0;
    // The tunnel's part of the StatLine (paths, rejected, qos, rtt).
    virtual void addStatistics(StatFields&) const { }
};

} // namespace sluicer
