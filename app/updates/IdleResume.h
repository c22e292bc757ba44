#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Calls its action once, 1500 ms after the route session became idle (neither
// connected nor busy); a session that comes back on within that time cancels
// the call. Fed by whoever owns the route session's state.
class IdleResume : public QObject {
    Q_OBJECT

public:
    static constexpr int DelayMs = 1500;

    explicit IdleResume(std::function<void()> action, QObject* parent = nullptr);

    // Each change of the session's connected or busy state.
    void sessionStateChanged(bool connected, bool busy);
    bool isPending() const { return m_timer.isActive(); }

private:
    std::function<void()> m_action;
    QTimer m_timer;
};
