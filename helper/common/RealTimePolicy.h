#pragma once

#include <cstdint>

namespace sluicer {

// Takes and gives back a real-time policy for the calling thread; the seam
// behind RealTimeBudget.
class RealTimePolicy {
public:
    virtual ~RealTimePolicy() = default;
    // False when the system refuses it.
    virtual bool enter() = 0;
    virtual void leave() = 0;
    // How often the calling thread has really slept (given the processor up
    // to wait), as the kernel counts it.
    virtual std::uint64_t sleeps() = 0;
};

} // namespace sluicer
