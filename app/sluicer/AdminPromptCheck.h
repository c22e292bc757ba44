#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

// Whether an administrator prompt can be shown for this program, as the
// route's start through the elevation tool needs one: the tool is there, the
// polkit authority answers on the system bus, and an authentication agent
// serves this login session.
//
// polkit lists no agents, so the last is learnt by offering this program as
// the session's agent and withdrawing at once: the authority refuses while
// another agent holds the session. When it accepts, the session had none,
// and for that moment a prompt could not have been shown anyway.
//
// The calls may wait on the bus, so they run on a thread of their own; the
// result comes back on the object's thread.
class AdminPromptCheck : public QObject {
    Q_OBJECT

public:
    // Each answer's word, as the window reads it.
    static const QString Checking;       // a check is under way
    static const QString Available;      // tool, authority and an agent
    static const QString NoTool;         // the elevation tool is missing
    static const QString NoAuthority;    // polkit does not answer on the bus
    static const QString NoSession;      // this program is in no login session
    static const QString NoAgent;        // no authentication agent in the session
    static const QString AgentUnknown;   // the authority's answer was not understood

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
