#pragma once

#include "RealTimePolicy.h"

namespace sluicer {

// First-in-first-out scheduling at the lowest real-time priority: above every
// ordinary thread, below whatever the system itself runs in real time.
class SystemRealTimePolicy : public RealTimePolicy {
public:
    static constexpr int Priority = 1;

    bool enter() override;
    void leave() override;
    std::uint64_t sleeps() override;
};

} // namespace sluicer
