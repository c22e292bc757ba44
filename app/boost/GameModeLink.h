#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QDBusPendingCallWatcher;

// The game-mode daemon (gamemoded, Debian's gamemode package) on the session
// bus: it holds one game in game mode while asked to, and tells whether the
// daemon is there at all. The daemon undoes its own changes once the last game
// it holds is let go, or once that game's process has ended.
//
// Lives on the GUI thread. Every call to the daemon is asynchronous and only
// one is on its way at a time: when it answers, the link compares what it
// holds with what is wanted now and makes the next call, so a late answer
// never undoes a newer wish.
//
//   Absent --(daemon owns its name, or the bus can start it)--> Idle
//   Idle --hold(pid)--> Held | Refused      Held --hold(0)--> Idle
//   any --(name gone and the bus cannot start it)--> Absent
class GameModeLink : public QObject {
    Q_OBJECT

public:
    enum class State {
        Absent,  // no daemon on this bus, or no bus
        Idle,    // the daemon is there and holds nothing of ours
        Held,    // the daemon holds the wanted game
        Refused, // the daemon turned the wanted game down, or failed
    };

    // busAddress empty: the user's session bus, where the session has one.
    explicit GameModeLink(const QString& busAddress = {}, QObject* parent = nullptr);
    // Lets go of a held game, waiting briefly for the daemon: game mode must
    // not outlast the program that asked for it while the game runs on.
    ~GameModeLink() override;

    State state() const { return m_state; }
    bool available() const { return m_state != State::Absent; }
    // The game process to hold in game mode; 0 lets go.
    void hold(std::uint32_t pid);

    static const QString ServiceName;
    static const QString ObjectPath;
    static const QString InterfaceName;

signals:
    void stateChanged();

private:
    void lookForDaemon();
    void onOwnerAnswer(QDBusPendingCallWatcher* call);
    void onActivatableAnswer(QDBusPendingCallWatcher* call);
    void setPresent(bool owned, bool activatable);
    void settle();
    void askDaemon(bool registering, std::uint32_t pid);
    void onGameAnswer(QDBusPendingCallWatcher* call, bool registering, std::uint32_t pid);
    void setState(State state);
    QDBusMessage gameCall(const QString& method, std::uint32_t pid) const;

    QString m_connectionName;
    // None without a bus to look on: then QtDBus is never started at all.
    std::optional<QDBusConnection> m_bus;
    QDBusServiceWatcher m_watcher;
    bool m_owned = false;
    bool m_activatable = false;
    bool m_busy = false;
    std::uint32_t m_wanted = 0;
    std::uint32_t m_held = 0;
    // The game the daemon last refused: not asked again until another is wanted.
    std::uint32_t m_refused = 0;
    State m_state = State::Absent;
};
