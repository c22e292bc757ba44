#pragma once

#include <QObject>
#include <QtGlobal>

#include <chrono>
#include <functional>

// What AutoConnect reads the time from and waits with; tests put a clock they
// move and timers they fire themselves. Empty members mean the wall clock and
// Qt's single-shot timers.
struct AutoConnectSeams {
    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;
    // Runs `expired` once after `delay`; nothing runs once `context` is gone.
    using SingleShot =
        std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> expired)>;

    Clock clock;
    SingleShot singleShot;
};
