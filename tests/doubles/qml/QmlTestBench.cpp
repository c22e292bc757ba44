#include "QmlTestBench.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpSocket>

QmlTestBench::QmlTestBench(QString screenshotDir, QObject* parent)
    : QObject(parent)
    , m_screenshotDir(std::move(screenshotDir))
{
    QDir().mkpath(m_screenshotDir);
    connect(&m_listener, &QTcpServer::newConnection, this, &QmlTestBench::onConnection);
}

int QmlTestBench::listenerPort()
{
    if (!m_listener.isListening() && !m_listener.listen(QHostAddress::LocalHost, 0))
        return 0;
    return m_listener.serverPort();
}

void QmlTestBench::onConnection()
{
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        socket->close();
        socket->deleteLater();
        ++m_connections;
    }
    emit listenerConnectionsChanged();
}
