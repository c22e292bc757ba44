#pragma once

#include "relaystream/StreamProtocol.h"
#include "tcpproxy/GameTcpProxy.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QTcpServer;
class QTimer;
class QTcpSocket;

// The listener and the sessions, on the proxy thread alone. Its scratch
// buffers serve every session in turn: all of them run on this one thread,
// so the byte path allocates nothing of its own.
class GameTcpProxy::Worker : public QObject {
public:
    explicit Worker(GameTcpProxy* proxy);
    ~Worker() override;

    bool listen(const QString& relayHost, int relayPort, const TunnelTicket& ticket, int listenPort, int queryPort);
    void reset();
    void applyRenewedTicket(const TunnelTicket& ticket);

    GameTcpProxy& proxy() const { return *m_proxy; }
    const GameTcpProxy::Options& options() const { return m_proxy->m_options; }
    const QString& relayHost() const { return m_relayHost; }
    int relayPort() const { return m_relayPort; }
    int queryPort() const { return m_queryPort; }
    const TunnelTicket& ticket() const { return m_ticket; }

    unsigned char* plaintextScratch() { return m_plaintext.data(); }
    unsigned char* frameScratch() { return m_frame.data(); }

    // Nagle's delay off; a bounded read buffer, so a side that is not read
    // from pushes back through TCP instead of piling up here.
    static void tuneSocket(QTcpSocket& socket);

private:
    void acceptPending();
    // Runs while listening, a few times per relay limit.
    void checkOverdueFrames();

    GameTcpProxy* m_proxy;
    QTcpServer* m_server = nullptr;
    QObject* m_sessionHolder = nullptr;
    QTimer* m_frameWatch = nullptr;
    QString m_relayHost;
    int m_relayPort = 0;
    TunnelTicket m_ticket;
    int m_queryPort = 0;

    std::array<unsigned char, StreamProtocol::MaxFramePlaintext> m_plaintext{};
    std::array<unsigned char, StreamProtocol::MaxFrameSize> m_frame{};
};
