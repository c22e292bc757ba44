// The run command's promise end to end: Quorvel signed in to the service
// stand-in is still signed in after it restarts, and after the stand-in
// restarts as well. The program runs as a throwaway account whose home is a
// temporary folder, so the saved session and its key land there and never in
// the home of whoever runs the tests; creating that account needs root.
#include "AuthEndpoints.h"
#include "HarnessProcess.h"
#include "InstanceSuffix.h"
#include "StandInProcess.h"
#include "ThrowawayAccount.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ProcessTimeoutMs = 20000;

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the program keeps the saved session.
QString sessionFileOf(const ThrowawayAccount& account)
{
    return account.dataFolder() + QStringLiteral("/session.bin");
}

} // namespace

class TestSignInRestart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signedInSurvivesRestarts_data();
    void signedInSurvivesRestarts();

private:
    // The program as the account runs it until it reports being signed in; its lines end up in transcript.
    static bool runUntilSignedIn(const ThrowawayAccount& account, const QString& program,
                                 const QProcessEnvironment& env, QString* transcript);
    QProcessEnvironment environmentOf(const ThrowawayAccount& account, const QString& apiUrl) const;
    // The session file exists, is the account's alone, and holds no live token in clear.
    static void checkSessionFile(const ThrowawayAccount& account, const QStringList& tokens);

    QTemporaryDir m_programs;
    QString m_harness;
    QString m_demoSession;
    const InstanceSuffix m_suffix;
};

void TestSignInRestart::initTestCase()
{
    QVERIFY2(::geteuid() == 0, "this test runs the program as an account it creates and must run as root");
    // The build folder may be closed to other accounts: the throwaway one runs copies.
    QVERIFY(m_programs.isValid());
    QVERIFY(QFile::setPermissions(m_programs.path(), ThrowawayAccount::ownerOnly() | QFile::ReadOther | QFile::ExeOther));
    m_harness = m_programs.filePath(QStringLiteral("entry_harness"));
    m_demoSession = m_programs.filePath(QStringLiteral("demo_session"));
    QVERIFY(QFile::copy(HarnessProcess::harnessPath(), m_harness));
    QVERIFY(QFile::copy(QStringLiteral(DEMO_SESSION_EXECUTABLE), m_demoSession));
}

QProcessEnvironment TestSignInRestart::environmentOf(const ThrowawayAccount& account, const QString& apiUrl) const
{
    return account.environment(m_suffix.text(), apiUrl);
}

bool TestSignInRestart::runUntilSignedIn(const ThrowawayAccount& account, const QString& program,
                                         const QProcessEnvironment& env, QString* transcript)
{
    HarnessProcess run(env);
    account.start(run, program);
    // A refused session says so at once, without an "authenticated=" line to wait for.
    QDeadlineTimer deadline(ProcessTimeoutMs);
    QString verdict;
    while (verdict.isEmpty() && !deadline.hasExpired() && run.process().state() != QProcess::NotRunning
           && run.lines().filter(QStringLiteral("auth-error")).isEmpty())
        verdict = run.waitForLine(QStringLiteral("authenticated="), 250);
    run.terminate();
    const bool signedIn = verdict == QLatin1String("authenticated=1");
    const int exitCode = run.waitForExit(ProcessTimeoutMs);
    *transcript = run.lines().join(QLatin1Char('\n')) + QString::fromLocal8Bit(run.process().readAllStandardError());
    return signedIn && exitCode == 0;
}

void TestSignInRestart::checkSessionFile(const ThrowawayAccount& account, const QStringList& tokens)
{
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(sessionFileOf(account)).constData(), &status), 0);
    QCOMPARE(status.st_uid, account.uid());
    QCOMPARE(int(status.st_mode & 07777), 0600);
    const QByteArray raw = contentsOf(sessionFileOf(account));
    for (const QString& token : tokens) {
        QVERIFY(!raw.contains(token.toUtf8()));
        QVERIFY(!raw.contains(token.toUtf8().toBase64()));
    }
}

void TestSignInRestart::signedInSurvivesRestarts_data()
{
    QTest::addColumn<bool>("byRunCommand");

    QTest::newRow("signed in on the window") << false;
    QTest::newRow("signed in by the run command") << true;
}

void TestSignInRestart::signedInSurvivesRestarts()
{
    QFETCH(bool, byRunCommand);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The account reaches its home through this folder.
    QVERIFY(QFile::setPermissions(folder.path(), ThrowawayAccount::ownerOnly() | QFile::ExeOther));
    ThrowawayAccount account(folder.filePath(QStringLiteral("home")));
    QVERIFY2(account.isValid(), "could not create the throwaway account");
    StandInProcess standIn(folder.filePath(QStringLiteral("standin-state.json")));
    QString apiUrl = standIn.start();
    QVERIFY2(apiUrl.startsWith(QLatin1String("http://127.0.0.1:")), qPrintable(standIn.errors()));

    // First start: signed in, on the window or by the run command's tool before it.
    QString transcript;
    if (byRunCommand) {
        HarnessProcess tool(environmentOf(account, apiUrl));
        account.start(tool, m_demoSession);
        QCOMPARE(tool.waitForExit(ProcessTimeoutMs), 0);
        QVERIFY2(runUntilSignedIn(account, m_harness, environmentOf(account, apiUrl), &transcript),
                 qPrintable(transcript));
    } else {
        QProcessEnvironment env = environmentOf(account, apiUrl);
        env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_EMAIL"), AuthEndpoints::demoEmail());
        env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_PASSWORD"), AuthEndpoints::demoPassword());
        QVERIFY2(runUntilSignedIn(account, m_harness, env, &transcript), qPrintable(transcript));
    }
    const QStringList tokens = standIn.liveTokens();
    QCOMPARE(tokens.size(), 1);
    checkSessionFile(account, tokens);
    if (QTest::currentTestFailed())
        return;

    // The run command's tool leaves a saved session as it is.
    const QByteArray saved = contentsOf(sessionFileOf(account));
    HarnessProcess again(environmentOf(account, apiUrl));
    account.start(again, m_demoSession);
    QCOMPARE(again.waitForExit(ProcessTimeoutMs), 0);
    QCOMPARE(contentsOf(sessionFileOf(account)), saved);
    QCOMPARE(standIn.liveTokens(), tokens);

    // Quorvel restarts: the saved session signs it in.
    QVERIFY2(runUntilSignedIn(account, m_harness, environmentOf(account, apiUrl), &transcript),
             qPrintable(transcript));

    // The stand-in restarts (on another port) and so does Quorvel: still the same session.
    QVERIFY(standIn.stop());
    apiUrl = standIn.start();
    QVERIFY2(!apiUrl.isEmpty(), qPrintable(standIn.errors()));
    QVERIFY2(runUntilSignedIn(account, m_harness, environmentOf(account, apiUrl), &transcript),
             qPrintable(transcript));
    QCOMPARE(standIn.liveTokens(), tokens);
    checkSessionFile(account, tokens);

    // A stand-in that never issued the saved session (its state is another
    // file): the run command's tool replaces the session it refuses, and
    // Quorvel opens signed in to it.
    QVERIFY(standIn.stop());
    StandInProcess fresh(folder.filePath(QStringLiteral("fresh-state.json")));
    apiUrl = fresh.start();
    QVERIFY2(!apiUrl.isEmpty(), qPrintable(fresh.errors()));
    HarnessProcess replacing(environmentOf(account, apiUrl));
    account.start(replacing, m_demoSession);
    QCOMPARE(replacing.waitForExit(ProcessTimeoutMs), 0);
    const QStringList freshTokens = fresh.liveTokens();
    QCOMPARE(freshTokens.size(), 1);
    QVERIFY(!tokens.contains(freshTokens.front()));
    checkSessionFile(account, freshTokens);
    QVERIFY2(runUntilSignedIn(account, m_harness, environmentOf(account, apiUrl), &transcript),
             qPrintable(transcript));
    QCOMPARE(fresh.liveTokens(), freshTokens);
}

QTEST_GUILESS_MAIN(TestSignInRestart)
#include "tst_signin_restart.moc"
