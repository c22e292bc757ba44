#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>

// One run of the entry harness in its own process, with settings, data and
// cache (the saved session, run files, crash dumps, covers) in a temporary
// folder, the offscreen platform and instance names of its own.
class HarnessProcess {
public:
    static QString harnessPath() { return QStringLiteral(QUORVEL_ENTRY_HARNESS); }

    // suffix: isolates the single-instance guard and channel from any real
    // instance and from other tests; runs sharing a suffix see each other.
    static QProcessEnvironment environment(const QString& configHome, const QString& suffix)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        // Whoever runs the tests, root included, keeps a session of their own.
        env.insert(QStringLiteral("XDG_DATA_HOME"), configHome + QStringLiteral("/data-home"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), configHome + QStringLiteral("/cache-home"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUORVEL_HARNESS_SUFFIX"), suffix);
        // The program talks to the service at start (catalogue, saved session):
        // keep it on a loopback port where nothing listens, never the built-in endpoint.
        env.insert(QStringLiteral("QUORVEL_API_URL"), QStringLiteral("http://127.0.0.1:9"));
        // A sign-in measures the network page's reference resolvers: loopback too.
        env.insert(QStringLiteral("QUORVEL_REFERENCE_HOSTS"), QStringLiteral("127.0.0.1,127.0.0.1,127.0.0.1"));
        // The catalogue's covers live on a public host.
        env.insert(QStringLiteral("QUORVEL_LOOPBACK_ONLY"), QStringLiteral("1"));
        env.remove(QStringLiteral("QUORVEL_LANG"));
        return env;
    }

    explicit HarnessProcess(const QProcessEnvironment& env) { m_process.setProcessEnvironment(env); }
    ~HarnessProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QStringList& arguments, const QString& program = harnessPath())
    {
        m_process.start(program, arguments);
    }

    // Reads standard output until a line starting with prefix arrives; returns that line.
    QString waitForLine(const QString& prefix, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (const QString& line : lines()) {
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 200)));
            m_output += m_process.readAllStandardOutput();
        }
    }

    // What the program wrote to its standard error so far: Qt's own warnings.
    QString errorOutput()
    {
        m_errors += m_process.readAllStandardError();
        return QString::fromLocal8Bit(m_errors);
    }

    QStringList lines()
    {
        m_output += m_process.readAllStandardOutput();
        return QString::fromLocal8Bit(m_output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The exit code as the parent sees it (a code of -1 reads 255), or -1000 on time-out or crash.
    int waitForExit(int timeoutMs = 15000)
    {
        // waitForFinished() answers false for a process that has already ended.
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
            return -1000;
        if (m_process.exitStatus() != QProcess::NormalExit)
            return -1000;
        m_output += m_process.readAllStandardOutput();
        return m_process.exitCode();
    }

    void terminate() { ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
};
