#pragma once

namespace sluicer {

// Takes and gives back a real-time policy for the calling thread; the seam
// behind RealTimeBudget.
class RealTimePolicy {
public:
    virtual ~RealTimePolicy() = default;
    // False when the system refuses it.
    virtual bool enter() = 0;
    virtual void leave() = 0;
};

} // namespace sluicer
