#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace platform {
class WakeEvent;
}

// Turns SIGTERM and SIGINT into a queued signal on the GUI thread, so a log-out
// or Ctrl+C runs the same orderly quit as the window's own quit.
//
// The handlers only write to a wake event; everything else happens when the
// event loop reads it. At most one notifier exists at a time; the previous
// handlers come back when it is destroyed.
class QuitSignalNotifier : public QObject {
    Q_OBJECT

public:
    explicit QuitSignalNotifier(QObject* parent = nullptr);
    ~QuitSignalNotifier() override;

    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void quitRequested(int signalNumber);

private:
    void onReadable();

    std::unique_ptr<platform::WakeEvent> m_wake;
    QSocketNotifier* m_notifier = nullptr;
};
