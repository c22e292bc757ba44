#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTcpServer>
#include <QTranslator>

// What a QML test needs beyond QML: where it keeps what it leaves for
// people to look at (screenshots), and a loopback listener that counts the
// connections made to it, to show that a text which looks like HTML with an
// image aimed at it fetched nothing; and the shipped translations, to show
// that a page's texts follow a change of language at once; and the switch
// that makes the controls speak as they do to an assistive tool.
// Registered for QML as the singleton Bench of Quorvel.Testing.
class QmlTestBench : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
    Q_PROPERTY(int listenerConnections READ listenerConnections NOTIFY listenerConnectionsChanged)

public:
    explicit QmlTestBench(QString screenshotDir, QObject* parent = nullptr);

    QString screenshotDir() const { return m_screenshotDir; }
    int listenerConnections() const { return m_connections; }

    // Listens on 127.0.0.1 (once) and gives the port; 0 when it cannot.
    Q_INVOKABLE int listenerPort();

    // The engine that translateTo retranslates.
    void setEngine(QQmlEngine* engine) { m_engine = engine; }
    // Puts the shipped translation of code ("en", "es"; "pt" is the source)
    // in force and retranslates the engine; false when it cannot be loaded.
    Q_INVOKABLE bool translateTo(const QString& code);
    // Turns on (or off) what the presence of a screen reader turns on: the
    // controls then carry the roles an assistive tool reads from them.
    Q_INVOKABLE void setAccessibilityActive(bool active);

Q_SIGNALS:
    void listenerConnectionsChanged();

private:
    void onConnection();

    QString m_screenshotDir;
    QTcpServer m_listener;
    int m_connections = 0;
    QPointer<QQmlEngine> m_engine;
    QTranslator m_translator;
};
