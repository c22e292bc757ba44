#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal, for an orderly exit.
// The constructor blocks both signals and opens a signalfd for them; build it
// before QCoreApplication, so every thread started later inherits the mask
// and no thread takes the signal's default action. Only one instance per
// process makes sense.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // Needs the thread's event dispatcher, so call it once QCoreApplication
    // exists. False when the signals could not be taken over.
    bool startWatching();

signals:
    void stopRequested(int signalNumber);

private:
    void readSignals();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
