#pragma once

#include "RelayTunnel.h"

#include <mutex>

namespace sluicer {

// The relay tunnel of this build: it keeps the plan and every renewal it is
// given, but speaks no relay protocol yet, so nothing is sent, no relay ever
// acknowledges, and the start-up ends as it does with an exit relay that
// never answers (ERR_RELAY_UNREACHABLE). The encrypted tunnel replaces it.
class SilentRelayTunnel : public RelayTunnel {
public:
    bool openPaths(RelayPlan plan) override;
    void startThreads() override { }
    void greetAll() override { }
    bool exitPathEstablished() override { return false; }
    void renew(const SessionRenewal& renewal) override;
    void stopThreads() override { }
    void close() override;

    std::size_t pathCount() const;
    std::size_t renewalCount() const;

private:
    mutable std::mutex m_lock;
    RelayPlan m_plan;
    std::size_t m_renewals = 0;
};

} // namespace sluicer
