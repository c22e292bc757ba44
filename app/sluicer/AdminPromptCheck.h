#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

// Whether an administrator prompt can be shown for this program, as the
// route's start through the elevation tool needs one, as far as can be told
// without touching anything: the tool is there, the system bus runs, the
// polkit authority answers on it, and this program is in a login session.
//
// Whether an authentication agent serves the session polkit does not say but
// to an agent that offers itself in its place, which would hold the
// session's place meanwhile and turn away a desktop agent starting then; so
// it is not asked. The elevation tool's own message after a start tells
// instead (CaptureController).
//
// The calls may wait on the bus, so they run on a thread of their own; the
// result comes back on the object's thread.
class AdminPromptCheck : public QObject {
    Q_OBJECT

public:
    // Each answer's word, as the window reads it.
    static const QString Checking;    // a check is under way
    static const QString Available;   // tool, bus, authority and a login session
    static const QString NoTool;      // the elevation tool is missing
    static const QString NoBus;       // the system bus does not run
    static const QString NoAuthority; // polkit does not answer on the bus
    static const QString NoSession;   // this program is in no login session
    // Never this check's own answer: the elevation tool found no agent.
    static const QString NoAgent;

    struct Settings {
        // The elevation tool the route is started through.
        QString tool;
        // The bus polkit and logind are asked on; empty: the system bus.
        QString busAddress;
        // How long each call may wait for its answer.
        int callTimeoutMs = 3000;
    };

    explicit AdminPromptCheck(Settings settings, QObject* parent = nullptr);
    // Waits for a check under way: its calls are bounded by callTimeoutMs.
    ~AdminPromptCheck() override;

    // The last answer's word; Checking until the first arrives.
    QString state() const { return m_state; }
    // Starts a check; one asked for while another runs follows it.
    void start();

    // The check itself, blocking: for a worker thread, or a test.
    static QString check(const Settings& settings);

Q_SIGNALS:
    void stateChanged();

private:
    void finish(const QString& state);

    Settings m_settings;
    QString m_state = Checking;
    bool m_running = false;
    bool m_again = false;
    QThreadPool m_pool;
};
