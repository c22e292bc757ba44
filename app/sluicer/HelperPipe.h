#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>

class QSocketNotifier;

// The application's end of sluicer's pipe: a one-way stream of JSON lines
// that carries every session key, so it admits exactly one client and only
// sluicer. On Linux it is an AF_UNIX stream socket "quorvel-<32 hex>" (0600)
// in the account's run folder (<home>/.local/share/Quorvel/run, 0700), while
// name() keeps the "\\.\pipe\quorvel-<32 hex>" form sluicer's --pipe takes.
//
// Messages sent before the client arrives wait, in order, and are written
// right after connected(). Each message is written within 2000 ms or the pipe
// breaks; every message's bytes are wiped once written or dropped. A refused
// client, a failed or late write all close the pipe and emit broken(); close()
// called by the owner emits nothing and never waits for the client.
//
// GUI thread only.
class HelperPipe : public QObject {
    Q_OBJECT

public:
    static constexpr int WriteLimitMs = 2000;

    explicit HelperPipe(QObject* parent = nullptr);
    ~HelperPipe() override;

    // The executable a client must run from; the next client is checked
    // against its canonical form. Empty (or a path that does not exist)
    // admits nobody.
    void setExpectedClientPath(const QString& path);

    // The folder that holds the socket; empty (the default) means the run
    // folder below the data home. Tests point it at a throw-away folder.
    void setRunFolder(const QString& folder);

    QString name() const { return m_name; }

    // Closes any previous pipe and listens under a new name. False (closed)
    // when no random name can be drawn, the run folder cannot be made or is
    // refused, or the socket cannot be bound, which includes a name that is
    // already there: an existing entry is never removed to make room.
    bool listen();

    // Takes the line over (move it in). Queued, and written when a client is
    // connected; dropped and wiped when there is no pipe.
    void send(QByteArray&& message);

    bool isOpen() const;
    void close();

signals:
    void connected();
    void broken();

private:
    struct Sockets;

    void onClientConnected();
    void stopListening();
    void flush();
    bool writeWhole(const QByteArray& message) const;
    void closeBroken();
    void dropQueue();

    std::unique_ptr<Sockets> m_sockets;
    QSocketNotifier* m_notifier = nullptr;
    QString m_name;
    QString m_expectedClientPath;
    QString m_runFolder;
    std::deque<QByteArray> m_queue;
    bool m_connected = false;
};
