#pragma once

#include <QObject>

#include <chrono>
#include <functional>

// What AutoConnect waits with; tests put timers they fire themselves as they
// move the clock. Empty means Qt's single-shot timers.
struct AutoConnectSeams {
    // Runs `expired` once after `delay`; nothing runs once `context` is gone.
    using SingleShot =
        std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> expired)>;

    SingleShot singleShot;
};
