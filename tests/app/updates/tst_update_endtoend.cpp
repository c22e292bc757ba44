// The update path end to end: the real entry, signed in to the stand-in
// executable offering a newer release, checks at start, downloads the
// package, verifies it and announces the install; a refused permission prompt
// leaves the program running with the reason on its update line, and the
// downloads that go wrong leave no file behind. The program runs as a
// throwaway account whose home is a temporary folder, so its update folders
// land there; creating that account needs root. The install itself, as root,
// is tst_update_package.
#include "AuthEndpoints.h"
#include "HarnessProcess.h"
#include "InstanceSuffix.h"
#include "PkexecWords.h"
#include "StandInProcess.h"
#include "ThrowawayAccount.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ProcessTimeoutMs = 20000;
// The check runs 2500 ms after the window; a download past the cap moves 400 MiB.
constexpr int UpdateTimeoutMs = 90000;
const QString Offered = QStringLiteral("0.5.0");
const QString StatePrefix = QStringLiteral("update state=");

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below the account's update folders, whatever its name.
QStringList filesInUpdateFolders(const ThrowawayAccount& account)
{
    QStringList files;
    const QDir data(account.dataFolder());
    for (const QString& folder : data.entryList({QStringLiteral("update-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDirIterator it(data.filePath(folder), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

// The size of the one part file in the update folders; -1 when there is none or more.
qint64 partFileSize(const ThrowawayAccount& account)
{
    const QStringList files = filesInUpdateFolders(account);
    if (files.size() != 1 || !files.first().endsWith(QStringLiteral("/quorvel_0.5.0_amd64.deb.part")))
        return -1;
    return QFileInfo(files.first()).size();
}

// One run: the account, the stand-in offering the release and serving its
// installer as `serves` says, and the harness signing in.
class UpdateRun {
public:
    UpdateRun(const QString& harness, const QString& suffix, const QString& serves,
              const QString& elevation = QString())
        : m_account(prepared(m_folder).filePath(QStringLiteral("home")))
        , m_standIn(m_folder.filePath(QStringLiteral("standin-state.json")))
        , m_harness(harness)
        , m_suffix(suffix)
        , m_serves(serves)
        , m_elevation(elevation)
    {
    }

    // Starts both; false when either could not.
    bool start()
    {
        if (!m_account.isValid())
            return false;
        const QString apiUrl = m_standIn.start({QStringLiteral("--offer-release"), Offered, QStringLiteral("--installer"),
                                                QStringLiteral(TEST_INSTALLER), QStringLiteral("--installer-serves"),
                                                m_serves});
        if (!apiUrl.startsWith(QLatin1String("http://127.0.0.1:")))
            return false;
        QProcessEnvironment env = m_account.environment(m_suffix, apiUrl);
        env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_EMAIL"), AuthEndpoints::demoEmail());
        env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_PASSWORD"), AuthEndpoints::demoPassword());
        env.insert(QStringLiteral("QUORVEL_INSTALLER_MARKER"), markerPath());
        env.insert(QStringLiteral("QUORVEL_LANG"), QStringLiteral("pt"));
        if (!m_elevation.isEmpty()) {
            env.insert(QStringLiteral("QUORVEL_HARNESS_UPDATE_ELEVATION"), m_elevation);
            env.insert(QStringLiteral("QUORVEL_HARNESS_UPDATE_INSTALLER"), QStringLiteral("/nonexistent/installer"));
        }
        m_run = std::make_unique<HarnessProcess>(env);
        m_account.start(*m_run, m_harness);
        return true;
    }

    HarnessProcess& harness() { return *m_run; }
    const ThrowawayAccount& account() const { return m_account; }
    QString markerPath() const { return m_account.home() + QStringLiteral("/installer-marker"); }
    QString standInErrors() { return m_standIn.errors(); }

    QStringList updateStates() { return m_run->lines().filter(StatePrefix); }

    // Waits until `count` update states have been reported.
    bool waitForStates(int count)
    {
        QDeadlineTimer deadline(UpdateTimeoutMs);
        while (updateStates().size() < count && !deadline.hasExpired()
               && m_run->process().state() != QProcess::NotRunning)
            m_run->process().waitForReadyRead(200);
        return updateStates().size() >= count;
    }

    QString transcript()
    {
        return m_run->lines().join(QLatin1Char('\n')) + QLatin1Char('\n')
            + QString::fromLocal8Bit(m_run->process().readAllStandardError());
    }

private:
    // The account reaches its home through the folder.
    static QTemporaryDir& prepared(QTemporaryDir& folder)
    {
        QFile::setPermissions(folder.path(), ThrowawayAccount::ownerOnly() | QFile::ExeOther);
        return folder;
    }

    QTemporaryDir m_folder;
    ThrowawayAccount m_account;
    StandInProcess m_standIn;
    QString m_harness;
    QString m_suffix;
    QString m_serves;
    QString m_elevation;
    std::unique_ptr<HarnessProcess> m_run;
};

QString stateLine(const QString& state, const QString& error = QString())
{
    return StatePrefix + state + QStringLiteral(" error=") + error;
}

} // namespace

class UpdateEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedPermissionKeepsItRunning_data();
    void refusedPermissionKeepsItRunning();
    void failedDownloadsLeaveNothing_data();
    void failedDownloadsLeaveNothing();

private:
    QTemporaryDir m_programs;
    QString m_harness;
    QString m_elevation;
    const InstanceSuffix m_suffix;
};

void UpdateEndToEndTest::initTestCase()
{
    QVERIFY2(::geteuid() == 0, "this test runs the program as an account it creates and must run as root");
    // The build folder may be closed to other accounts: the throwaway one runs a copy.
    QVERIFY(m_programs.isValid());
    QVERIFY(QFile::setPermissions(m_programs.path(),
                                  ThrowawayAccount::ownerOnly() | QFile::ReadOther | QFile::ExeOther));
    m_harness = m_programs.filePath(QStringLiteral("entry_harness"));
    QVERIFY(QFile::copy(HarnessProcess::harnessPath(), m_harness));
    m_elevation = m_programs.filePath(QStringLiteral("fake-elevation"));
    QVERIFY(QFile::copy(QStringLiteral(FAKE_ELEVATION), m_elevation));
}

void UpdateEndToEndTest::refusedPermissionKeepsItRunning_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<QString>("error");

    QTest::newRow("prompt dismissed") << 126 << QByteArray(PkexecWords::Dismissed)
                                      << QStringLiteral("Instalação cancelada no pedido de administrador do sistema.");
    QTest::newRow("wrong password")
        << 127 << QByteArray(PkexecWords::NotAuthorised)
        << QStringLiteral("Instalação não autorizada: a senha de administrador não foi aceita. Tente de novo. "
                          "Nada foi instalado.");
    QTest::newRow("no authentication agent")
        << 127 << QByteArray(PkexecWords::NoAgentNoTerminal)
        << QStringLiteral("Instalação não autorizada: não há um agente de autenticação (polkit) nesta sessão para "
                          "pedir a senha de administrador. Nada foi instalado.");
}

// The update is verified and announced, the elevation tool answers as pkexec
// does when it refuses, in its words: the reason is on the update line, the program keeps
// running (nothing restarts it), and the verified package waits in its folder
// for the next download to remove.
void UpdateEndToEndTest::refusedPermissionKeepsItRunning()
{
    QFETCH(int, exitCode);
    QFETCH(QByteArray, words);
    QFETCH(QString, error);

    // pkexec's words, where the account the program runs as reads them.
    const QString wordsFile = m_programs.filePath(QStringLiteral("elevation-words"));
    QFile file(wordsFile);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(words) == words.size());
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    UpdateRun run(m_harness, m_suffix.text(), QStringLiteral("good"),
                  m_elevation + QStringLiteral(" --exit ") + QString::number(exitCode)
                      + QStringLiteral(" --stderr-from ") + wordsFile + QStringLiteral(" --"));
    QVERIFY2(run.start(), qPrintable(run.standInErrors()));
    QVERIFY2(run.harness().waitForLine(QStringLiteral("authenticated="), ProcessTimeoutMs)
                 == QLatin1String("authenticated=1"),
             qPrintable(run.transcript()));
    QVERIFY2(run.waitForStates(5), qPrintable(run.transcript()));
    QCOMPARE(run.updateStates(), (QStringList{stateLine(QStringLiteral("checking")),
                                              stateLine(QStringLiteral("available")),
                                              stateLine(QStringLiteral("downloading")),
                                              stateLine(QStringLiteral("ready")),
                                              stateLine(QStringLiteral("error"), error)}));
    const QStringList lines = run.harness().lines();
    // Announced once verified, so the route session ends before the install starts.
    QVERIFY(lines.indexOf(stateLine(QStringLiteral("ready"))) < lines.indexOf(QStringLiteral("update about-to-install")));
    QCOMPARE(lines.filter(QStringLiteral("update progress")).last(), QStringLiteral("update progress 1"));
    QVERIFY(run.harness().process().state() != QProcess::NotRunning);

    const QStringList files = filesInUpdateFolders(run.account());
    QCOMPARE(files.size(), 1);
    QVERIFY(files.first().endsWith(QStringLiteral("/quorvel_0.5.0_amd64.deb")));
    QCOMPARE(contentsOf(files.first()), contentsOf(QStringLiteral(TEST_INSTALLER)));
    struct stat info {};
    QCOMPARE(::lstat(QFile::encodeName(files.first()).constData(), &info), 0);
    QCOMPARE(info.st_uid, run.account().uid());
    QCOMPARE(int(info.st_mode & 07777), 0600);

    run.harness().process().write("quit\n");
    QCOMPARE(run.harness().waitForExit(ProcessTimeoutMs), 0);
    QVERIFY(run.harness().lines().filter(QStringLiteral("restart")).isEmpty());
}

void UpdateEndToEndTest::failedDownloadsLeaveNothing_data()
{
    QTest::addColumn<QString>("serves");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("wrong bytes") << "wrong-bytes" << false
                                 << stateLine(QStringLiteral("error"),
                                              QStringLiteral("O instalador baixado não confere com o esperado. "
                                                             "Nada foi instalado."));
    QTest::newRow("past the cap") << "past-cap" << false << stateLine(QStringLiteral("available"));
    QTest::newRow("length above the cap") << "length-above-cap" << false << stateLine(QStringLiteral("available"));
    QTest::newRow("stalled, then cancelled") << "stall" << true << stateLine(QStringLiteral("available"));
}

void UpdateEndToEndTest::failedDownloadsLeaveNothing()
{
    QFETCH(QString, serves);
    QFETCH(bool, cancel);
    QFETCH(QString, outcome);

    UpdateRun run(m_harness, m_suffix.text(), serves);
    QVERIFY2(run.start(), qPrintable(run.standInErrors()));
    QVERIFY2(run.harness().waitForLine(QStringLiteral("authenticated="), ProcessTimeoutMs)
                 == QLatin1String("authenticated=1"),
             qPrintable(run.transcript()));
    if (cancel) {
        // Half the installer arrived and sits in the part file when the user cancels.
        // The state line may reach us after the part file has grown: wait for both.
        const qint64 half = contentsOf(QStringLiteral(TEST_INSTALLER)).size() / 2;
        QVERIFY2(run.waitForStates(3), qPrintable(run.transcript()));
        QTRY_COMPARE_WITH_TIMEOUT(partFileSize(run.account()), half, UpdateTimeoutMs);
        QCOMPARE(run.updateStates().size(), 3);
        QCOMPARE(run.updateStates().constLast(), stateLine(QStringLiteral("downloading")));
        run.harness().process().write("update-cancel\n");
    }
    QVERIFY2(run.waitForStates(4), qPrintable(run.transcript()));
    QCOMPARE(run.updateStates(), (QStringList{stateLine(QStringLiteral("checking")),
                                              stateLine(QStringLiteral("available")),
                                              stateLine(QStringLiteral("downloading")), outcome}));
    QCOMPARE(filesInUpdateFolders(run.account()), QStringList());

    run.harness().process().write("quit\n");
    QCOMPARE(run.harness().waitForExit(ProcessTimeoutMs), 0);
    QVERIFY(run.harness().lines().filter(QStringLiteral("update about-to-install")).isEmpty());
    QVERIFY(!QFile::exists(run.markerPath()));
}

QTEST_GUILESS_MAIN(UpdateEndToEndTest)
#include "tst_update_endtoend.moc"
