/*
 * Runs a separate server program for a test and talks to it through its first output line, its
 * exit status and its state file. Each start passes the same file, so a stop followed by a start
 * hands the earlier record to the new process.
 */
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The service stand-in executable, keeping its accounts and sessions in one file.
class StandInProcess {
public:
    static constexpr int TimeoutMs = 20000;

    explicit StandInProcess(const QString& stateFile)
        : m_stateFile(stateFile)
    {
    }
    ~StandInProcess() { stop(); }
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    // The base URL, or empty when it did not start; `extra` are further options.
    QString start(const QStringList& extra = {})
    {
        m_process.start(QStringLiteral(STANDIN_EXECUTABLE), QStringList{QStringLiteral("--state-file"), m_stateFile} + extra);
        QDeadlineTimer deadline(TimeoutMs);
        // Output may arrive in fragments, so this waits for a whole line. All waits share one
        // deadline, and an early exit ends the loop too.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        return QString::fromUtf8(m_process.readLine().trimmed());
    }

    bool stop()
    {
        // Makes a second stop, such as the destructor's, harmless.
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        // A process killed by the signal counts as a crash exit, so true needs the program to
        // handle termination and return 0.
        return m_process.waitForFinished(TimeoutMs) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    // Reading drains the buffer: a second call returns only newer output.
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

    // The tokens of the live sessions in the stand-in's own record.
    QStringList liveTokens() const
    {
        QFile file(m_stateFile);
        // An unreadable or malformed file yields an empty list.
        const QByteArray state = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QStringList tokens;
        const QJsonArray sessions = QJsonDocument::fromJson(state).object().value(QStringLiteral("sessions")).toArray();
        for (const QJsonValue& session : sessions) {
            if (session[QStringLiteral("state")].toString() == QLatin1String("live"))
                tokens << session[QStringLiteral("token")].toString();
        }
        return tokens;
    }

private:
    QString m_stateFile;
    QProcess m_process;
};
