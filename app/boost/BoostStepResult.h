#pragma once

#include <QString>

#include <cstdint>

// The outcome of one step of a game boost.
struct BoostStepResult {
    enum State : std::int32_t {
        Applied = 0,
        AlreadySo = 1,
        Refused = 2,
        Unavailable = 3,
        // This platform has no such setting: Linux, for instance, slows no
        // process down for power on its own.
        NotOnThisSystem = 4,
    };

    QString key; // "priority", "power", "plan", "background" or "cores"
    std::int32_t state = Applied;
    std::int32_t count = 0; // "background": the processes calmed

    friend bool operator==(const BoostStepResult&, const BoostStepResult&) = default;
};
