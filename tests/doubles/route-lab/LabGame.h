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
// ("<tag>-<n>", n counting from 0) to the game server at every tick and, when
// told to, a latency echo request every EchoEveryTicks ticks. Started
// from the thread whose network namespace it should live in; killed when the
// object goes. Its output (the server's answers) is read as it comes, so it
// never blocks on a full pipe, and only the echo replies are counted.
class LabGame : public QObject {
    Q_OBJECT

public:
    static constexpr int TickMs = 100;
    static constexpr quint16 OwnPort = 40000;
    static constexpr int EchoEveryTicks = 5;

    explicit LabGame(QObject* parent = nullptr);
    ~LabGame() override;

    // Runs `program` (already copied under the game's name), as `user` when
    // given; true once it bound its port. Sends to server:port from then on.
    bool start(const QString& program, const QString& server, quint16 port, const QString& tag,
               std::optional<std::pair<uid_t, gid_t>> user = std::nullopt);
    void stop();
    // Takes effect at the next tick.
    void setEchoRequests(bool on) { m_echoRequests = on; }
    // Why the last start failed.
    QString errorString() const { return m_error; }

    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    int sent() const { return m_next; }
    int echoReplies() const { return m_echoReplies; }

signals:
    void ended();

private:
    void sendNext();
    void readOutput();

    QProcess m_process;
    QTimer m_ticks;
    QString m_target; // "<server> <port> "
    QString m_tag;
    int m_next = 0;
    bool m_echoRequests = false;
    int m_nextEcho = 1;
    int m_echoReplies = 0;
    QString m_error;
};
