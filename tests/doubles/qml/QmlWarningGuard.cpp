/*
 * Sorts each QML engine warning three ways: excused by an announced pattern, failed against the
 * running test function, or kept as stray for the end of the run. An announcement must come before
 * the warning it excuses.
 */
#include "QmlWarningGuard.h"

#include <QQmlEngine>
#include <QTest>

QmlWarningGuard::QmlWarningGuard(QObject* parent)
    : QObject(parent)
{
}

void QmlWarningGuard::watch(QQmlEngine& engine)
{
    connect(&engine, &QQmlEngine::warnings, this, &QmlWarningGuard::onWarnings);
}

void QmlWarningGuard::expect(const QRegularExpression& pattern)
{
    m_expected.append(pattern);
}

bool QmlWarningGuard::excuse(const QString& text)
{
    for (qsizetype i = 0; i < m_expected.size(); ++i) {
        if (m_expected.at(i).match(text).hasMatch()) {
            // Spent on first use: with one announcement and two matching warnings, the second is
            // still reported.
            m_expected.removeAt(i);
            return true;
        }
    }
    return false;
}

void QmlWarningGuard::onWarnings(const QList<QQmlError>& warnings)
{
    for (const QQmlError& warning : warnings) {
        const QString text = warning.toString();
        if (excuse(text))
            continue;
        if (QTest::currentTestFunction() != nullptr) {
            const QByteArray file = warning.url().toString().toUtf8();
            QTest::qFail(qPrintable(QStringLiteral("QML warning: ") + text), file.constData(), warning.line());
        } else {
            m_stray.append(text);
        }
    }
}
