#pragma once

#include "common/AppClock.h"

// The system's clocks: the steady clock and the real-time clock. Holds
// nothing, so any number of them agree and any thread may read one.
class SystemAppClock : public AppClock {
public:
    qint64 monotonicMs() const override;
    qint64 wallMs() const override;
};
