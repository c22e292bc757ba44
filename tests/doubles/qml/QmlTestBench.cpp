/*
 * Gives QML tests a screenshot folder, a loopback listener that counts and drops connections, and
 * switches for language and accessibility. The listener starts when its port is first asked for,
 * and a language change reaches texts already on screen only through an engine set beforehand.
 */
#include "QmlTestBench.h"

#include <QAccessible>
#include <QCoreApplication>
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
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        socket->close();
        socket->deleteLater();
        ++m_connections;
    }
    emit listenerConnectionsChanged();
}

bool QmlTestBench::translateTo(const QString& code)
{
    QCoreApplication::removeTranslator(&m_translator);
    // "pt" loads nothing: with the translator removed, the source texts show. "es" loads
    // :/i18n/quorvel_es.qm.
    const bool loaded = code == QStringLiteral("pt")
                        || (m_translator.load(QStringLiteral(":/i18n/quorvel_%1.qm").arg(code))
                            && QCoreApplication::installTranslator(&m_translator));
    if (m_engine)
        m_engine->retranslate();
    return loaded;
}

void QmlTestBench::setAccessibilityActive(bool active)
{
    QAccessible::setActive(active);
}
