#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <optional>
#include <sys/types.h>
#include <utility>

// The game stand-in playing: a copy of the game program, named like a game
// profile's executable, bound to its own UDP port and sending one datagram
// ("<tag>-<n>", n counting from 0) to the game server at every tick. Started
// from the thread whose network namespace it should live in; killed when the
// object goes. Its output (the server's answers) is read and dropped, so it
// never blocks on a full pipe.
class LabGame : public QObject {
    Q_OBJECT

public:
    static constexpr int TickMs = 100;
    static constexpr quint16 OwnPort = 40000;

    explicit LabGame(QObject* parent = nullptr);
    ~LabGame() override;

    // Runs `program` (already copied under the game's name), as `user` when
    // given; true once it bound its port. Sends to server:port from then on.
    bool start(const QString& program, const QString& server, quint16 port, const QString& tag,
               std::optional<std::pair<uid_t, gid_t>> user = std::nullopt);
    void stop();
    // Why the last start failed.
    QString errorString() const { return m_error; }

    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    int sent() const { return m_next; }

signals:
    void ended();

private:
    void sendNext();
    void dropOutput();

    QProcess m_process;
    QTimer m_ticks;
    QString m_target; // "<server> <port> "
    QString m_tag;
    int m_next = 0;
    QString m_error;
};
