#pragma once

#include <QList>
#include <QObject>
#include <QQmlError>
#include <QRegularExpression>
#include <QStringList>

class QQmlEngine;

// Turns every warning of the QML engine (an unknown name, a binding or type
// error, a failed image) into a test failure. Inside a test function the
// function fails at once; a warning outside one (while a test file loads) is
// kept, and the run's exit code reports it. A test that provokes a warning on
// purpose announces it with expect(); each announcement excuses one warning.
//
// Registered for QML as the singleton Warnings of Quorvel.Testing.
class QmlWarningGuard : public QObject {
    Q_OBJECT

public:
    explicit QmlWarningGuard(QObject* parent = nullptr);

    void watch(QQmlEngine& engine);

    // The warnings that arrived outside any test function.
    QStringList strayWarnings() const { return m_stray; }

    Q_INVOKABLE void expect(const QRegularExpression& pattern);

private:
    void onWarnings(const QList<QQmlError>& warnings);
    bool excuse(const QString& text);

    QList<QRegularExpression> m_expected;
    QStringList m_stray;
};
