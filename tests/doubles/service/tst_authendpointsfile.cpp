// The stand-in's account book kept in a file: what one stand-in hands out is
// what the next one, started on the same file, honours.
#include "AuthEndpoints.h"
#include "ServiceStandIn.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

const QString Ana = QStringLiteral("ana@example.test");
const QString AnaPassword = QStringLiteral("senha-da-ana-1");
const QString Bruno = QStringLiteral("bruno@example.test");

// One stand-in with its sign-in endpoints, as the executable builds it.
struct Service
{
    // Must stay ahead of auth, which takes it in its constructor; members are built in this order
    // and destroyed in reverse.
    ServiceStandIn standIn;
    AuthEndpoints auth{standIn};
};

// What the service answers a request that carries token: "live", or the code
// of its 401.
QString verdict(const AuthEndpoints &auth, const QString &token)
{
    const RecordedRequest request("GET", "/api/auth/verify", "HTTP/1.1",
                                  {{"Authorization", "Bearer " + token.toUtf8()}}, {});
    const std::optional<ScriptedReply> refusal = auth.sessionRefusal(request);
    if (!refusal)
        return QStringLiteral("live");
    return QJsonDocument::fromJson(refusal->body()).object().value(QStringLiteral("code")).toString();
}

// The mask drops the file type bits, so a regular file's 0100600 compares as 0600. A failed stat
// gives -1, which matches no mode.
int modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// An unreadable file reads as empty. No data row is empty, so a file that vanished still fails the
// comparison.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAuthEndpointsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void bookSurvivesARestart();
    void fileThatIsNoBookIsRefusedAndKept_data();
    void fileThatIsNoBookIsRefusedAndKept();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestAuthEndpointsFile::init()
{
    // Qt Test runs init() before each test and each data row. Assigning the new directory destroys
    // the previous one, which removes its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("standin-state.json"));
}

void TestAuthEndpointsFile::bookSurvivesARestart()
{
    QString live;
    QString replaced;
    QString ended;
    QJsonObject anaBefore;
    {
        // The block ends the first service before the second one opens the file. What the checks
        // need later is therefore declared outside it.
        Service first;
        QString problem;
        QVERIFY2(first.auth.persistTo(m_path, &problem), qPrintable(problem));
        // It holds passwords and live tokens.
        QCOMPARE(modeOf(m_path), 0600);

        // Everything from here on changes the book after persistTo(), with no explicit save, so
        // these changes must reach the file on their own.
        first.auth.addAccount(Ana, AnaPassword, QStringLiteral("Ana"));
        first.auth.requireTwoFactor(Ana, QStringLiteral("123456"));
        // Three tokens are made to end up in three states: one left alone, one displaced by a
        // sign-in elsewhere and one expired.
        live = first.auth.signIn(Ana);
        replaced = first.auth.signIn(AuthEndpoints::demoEmail());
        first.auth.signInElsewhere(AuthEndpoints::demoEmail());
        first.auth.addAccount(Bruno, QStringLiteral("senha-do-bruno"), QStringLiteral("Bruno"));
        ended = first.auth.signIn(Bruno);
        first.auth.expireSessions(Bruno);
        anaBefore = first.auth.userOf(Ana);
        // Checked again because the later changes must not leave the file with a wider mode than
        // it started with.
        QCOMPARE(modeOf(m_path), 0600);
    }

    Service second;
    QString problem;
    QVERIFY2(second.auth.persistTo(m_path, &problem), qPrintable(problem));
    // The two dead tokens must keep their separate codes, so the file has to preserve why a
    // session ended and not just that it did.
    QCOMPARE(verdict(second.auth, live), QStringLiteral("live"));
    QCOMPARE(verdict(second.auth, replaced), QStringLiteral("session_replaced"));
    QCOMPARE(verdict(second.auth, ended), QStringLiteral("session_expired"));
    QVERIFY(second.auth.passwordMatches(Ana, AnaPassword));
    QVERIFY(second.auth.passwordMatches(AuthEndpoints::demoEmail(), AuthEndpoints::demoPassword()));
    QCOMPARE(second.auth.userOf(Ana), anaBefore);
    // Shows that the equality above covered an account with two-factor sign-in on, and was not two
    // objects that both lack it.
    QVERIFY(anaBefore.value(QStringLiteral("two_factor_enabled")).toBool());

    // A new account does not take an id that an account of the file holds.
    second.auth.addAccount(QStringLiteral("carla@example.test"), QStringLiteral("senha-da-carla"),
                           QStringLiteral("Carla"));
    const int carlaId = second.auth.userOf(QStringLiteral("carla@example.test")).value(QStringLiteral("id")).toInt();
    for (const QString &email : {Ana, Bruno, AuthEndpoints::demoEmail()})
        QVERIFY(second.auth.userOf(email).value(QStringLiteral("id")).toInt() != carlaId);
}

void TestAuthEndpointsFile::fileThatIsNoBookIsRefusedAndKept_data()
{
    QTest::addColumn<QByteArray>("contents");

    // The rows fail at different depths: text that does not parse, JSON whose root is no object,
    // and an object that has accounts and sessions but a bare number where an account would be.
    QTest::newRow("not JSON") << QByteArray("token=qv_123\n");
    QTest::newRow("JSON array") << QByteArray("[]");
    QTest::newRow("object of something else") << QByteArray(R"({"accounts": {"a": 1}, "sessions": []})");
}

void TestAuthEndpointsFile::fileThatIsNoBookIsRefusedAndKept()
{
    QFETCH(QByteArray, contents);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    // Closing flushes the bytes to disk before persistTo() reads the path.
    file.close();

    Service service;
    QString problem;
    QVERIFY(!service.auth.persistTo(m_path, &problem));
    QVERIFY(problem.contains(m_path));
    // A sign-in changes the book, so it would overwrite the file if the refused path had been kept
    // for saving.
    service.auth.signIn(AuthEndpoints::demoEmail());
    QCOMPARE(contentsOf(m_path), contents);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAuthEndpointsFile)
#include "tst_authendpointsfile.moc"
