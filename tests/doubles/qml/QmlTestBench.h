#pragma once

#include <QObject>
#include <QString>

// Where a QML test keeps what it leaves for people to look at (screenshots).
// Registered for QML as the singleton Bench of Quorvel.Testing.
class QmlTestBench : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit QmlTestBench(QString screenshotDir, QObject* parent = nullptr);

    QString screenshotDir() const { return m_screenshotDir; }

private:
    QString m_screenshotDir;
};
