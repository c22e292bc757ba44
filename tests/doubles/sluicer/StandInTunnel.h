#pragma once

#include "tunnel/RelayTunnel.h"

#include <atomic>
#include <functional>
#include <vector>

// A relay tunnel the test drives. It never reports the exit relay as
// established: READY belongs to the real tunnel. What happens when it greets
// the relays (a stop, a fatal condition) is up to the test.
class StandInTunnel : public sluicer::RelayTunnel {
public:
    struct Script {
        bool socketsOpen = true;
        std::function<void()> onGreeting;
    };

    struct Record {
        std::atomic<int> pathCount{0};
        std::atomic<int> renewals{0};
        std::atomic<int> lastRenewedServer{0};
        std::atomic<bool> threadsStopped{false};
        std::atomic<bool> closed{false};
    };

    StandInTunnel(Script script, Record& record)
        : m_script(std::move(script))
        , m_record(record)
    {
    }

    bool openPaths(sluicer::RelayPlan plan) override
    {
        m_record.pathCount = static_cast<int>(plan.paths.size());
        return m_script.socketsOpen;
    }
    void startThreads() override { }
    void greetAll() override
    {
        if (m_script.onGreeting)
            m_script.onGreeting();
    }
    bool exitPathEstablished() override { return false; }
    void renew(const sluicer::SessionRenewal& renewal) override
    {
        m_record.lastRenewedServer = renewal.serverId;
        ++m_record.renewals;
    }
    void stopThreads() override { m_record.threadsStopped = true; }
    void close() override { m_record.closed = true; }

private:
    Script m_script;
    Record& m_record;
};
