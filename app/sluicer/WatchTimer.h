#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// A repeating timer behind a seam, so that a test can fire it on a clock it
// moves itself instead of waiting for real intervals to pass.
class WatchTimer : public QObject {
    Q_OBJECT

public:
    explicit WatchTimer(QObject* parent = nullptr);

    // Fires every interval from now on, replacing an earlier interval.
    virtual void arm(std::chrono::milliseconds interval);
    virtual void disarm();
    // Zero while disarmed.
    virtual std::chrono::milliseconds armedInterval() const;

signals:
    void fired();

private:
    QTimer m_timer;
};
