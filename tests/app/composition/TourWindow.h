#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <iterator>

// The entry harness as the whole application: its standard output collected
// line by line as it comes, commands written to its standard input, each
// answer looked for among the lines that came after its command. Waits turn
// the test's event loop, so the stand-ins in the test's thread keep serving.
class TourWindow {
public:
    static constexpr int AnswerMs = 20000;

    TourWindow(const QString& program, const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
        });
        m_process.start(program, {});
    }
    ~TourWindow() { quit(); }
    TourWindow(const TourWindow&) = delete;
    TourWindow& operator=(const TourWindow&) = delete;

    // Asks the application to quit and waits for its end; killed when it stays.
    void quit()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(AnswerMs))
            m_process.kill();
        m_process.waitForFinished(AnswerMs);
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // The first line starting with prefix that comes after `from`; empty when
    // none came in time.
    QString awaitLine(const QString& prefix, qsizetype from = 0, int timeoutMs = AnswerMs)
    {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                for (qsizetype i = from; i < m_lines.size() && found.isEmpty(); ++i) {
                    if (m_lines.at(i).startsWith(prefix))
                        found = m_lines.at(i);
                }
                return !found.isEmpty() || !isRunning();
            },
            timeoutMs);
        return found;
    }

    // A command without an answer of its own.
    void tell(const QByteArray& command) { m_process.write(command + '\n'); }

    // Sends a command and returns the first line of the answer, which starts with answerPrefix.
    QString ask(const QByteArray& command, const QString& answerPrefix, int timeoutMs = AnswerMs)
    {
        const qsizetype from = m_lines.size();
        m_process.write(command + '\n');
        return awaitLine(answerPrefix, from, timeoutMs);
    }

    // The lines starting with prefix that came after `from`.
    QStringList linesStartingWith(const QString& prefix, qsizetype from = 0) const
    {
        QStringList found;
        std::copy_if(m_lines.begin() + std::min(from, m_lines.size()), m_lines.end(), std::back_inserter(found),
                     [&](const QString& line) { return line.startsWith(prefix); });
        return found;
    }

    qsizetype lineCount() const { return m_lines.size(); }
    QByteArray transcript() const { return m_lines.join(QLatin1Char('\n')).toLocal8Bit(); }

private:
    QProcess m_process;
    QStringList m_lines;
};
