// An update installed for real, end to end: the program (the entry harness,
// as root with a home of its own) is signed in to the service stand-in, which
// offers a newer release whose package this test builds and signs with the
// test key; at start the program downloads and verifies it and hands the open
// file to the elevated installer through the elevation stand-in; the installer
// checks the manifest's signature with the key built into it and its own copy
// against the signed hash, size and version, and installs it with apt, and
// the program quits to be started again. A package that is not the one the
// manifest names, or not newer than what is installed, is refused by the
// elevated side and nothing is installed; another package tool holding
// dpkg's lock for a while only makes the install wait.
//
// The package is a small one named quorvel (one marker file), not the
// product's own: the product's package is tested by the package test. Both
// change this machine's packages, so they never run at once (RESOURCE_LOCK)
// and this one purges what it installed.
#include "AuthEndpoints.h"
#include "HarnessProcess.h"
#include "InstanceSuffix.h"
#include "StandInProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int ProcessTimeoutMs = 20000;
// The check runs 2500 ms after the window; apt takes its time.
constexpr int UpdateTimeoutMs = 120000;
// How long the lock row holds dpkg's lock once the install has started.
constexpr int LockHeldMs = 5000;
const QString Offered = QStringLiteral("0.5.0");
const QString Marker = QStringLiteral("/usr/share/doc/quorvel/update-test-marker");
const QString StatePrefix = QStringLiteral("update state=");
// Where root's copy is made; gone once any install has ended.
const QString RootsFolder = QStringLiteral("/var/cache/quorvel");
const QString NotOurs = QStringLiteral("Não foi possível instalar a atualização (erro 5).");
const QString NotNewer
    = QStringLiteral("O pacote da atualização não é mais novo que o Quorvel instalado. Nada foi instalado.");

// What the machine is like when the update runs.
enum class Before {
    Nothing,
    KilledInstall,   // an earlier install was killed midway: root's folder still holds its copy
    NewerInstalled,  // quorvel 0.6.0 is installed, newer than the offer though older ones run
    LockHeld,        // another package tool holds dpkg's front-end lock for a few seconds
};

// dpkg's front-end lock as apt and dpkg take it (an fcntl lock on the whole
// file), held by this process until released.
class FrontendLock {
public:
    bool take()
    {
        m_fd = ::open("/var/lib/dpkg/lock-frontend", O_RDWR | O_CREAT | O_CLOEXEC, 0640);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        return m_fd >= 0 && ::fcntl(m_fd, F_SETLK, &whole) == 0;
    }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool isHeld() const { return m_fd >= 0; }
    ~FrontendLock() { release(); }

private:
    int m_fd = -1;
};

QString stateLine(const QString& state, const QString& error = QString())
{
    return StatePrefix + state + QStringLiteral(" error=") + error;
}

// dpkg's word for quorvel's state and its version, "" when it knows nothing of it.
QString installedQuorvel()
{
    QProcess query;
    query.start(QStringLiteral("dpkg-query"),
                {QStringLiteral("--show"), QStringLiteral("--showformat=${db:Status-Status} ${Version}"),
                 QStringLiteral("quorvel")});
    query.waitForFinished(30000);
    return query.exitCode() == 0 ? QString::fromUtf8(query.readAllStandardOutput()).trimmed() : QString();
}

int run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

class UpdatePackageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void installsTheSignedPackage_data();
    void installsTheSignedPackage();

private:
    // A package named quorvel at `version` with the marker file, built by dpkg-deb.
    QString buildPackage(const QString& version, const QString& marker = Marker);

    QTemporaryDir m_work;
};

void UpdatePackageTest::initTestCase()
{
    QVERIFY2(::geteuid() == 0, "this test installs a package and must run as root");
    QVERIFY(m_work.isValid());
}

// Whatever quorvel this machine had would be replaced: the test needs none.
void UpdatePackageTest::init()
{
    const QString before = installedQuorvel();
    QVERIFY2(before.isEmpty() || before.startsWith(QLatin1String("not-installed")),
             qPrintable(QStringLiteral("quorvel is on this machine (%1); purge it first").arg(before)));
}

// Whatever happened, the machine ends as it began.
void UpdatePackageTest::cleanup()
{
    if (!installedQuorvel().isEmpty())
        run(QStringLiteral("dpkg"), {QStringLiteral("--purge"), QStringLiteral("quorvel")});
    QVERIFY(!QFile::exists(Marker));
}

QString UpdatePackageTest::buildPackage(const QString& version, const QString& markerPath)
{
    const QString root = m_work.filePath(QStringLiteral("package-") + QString(version).replace(QLatin1Char(':'), QLatin1Char('_')));
    const QString docs = root + QStringLiteral("/usr/share/doc/quorvel");
    if (!QDir().mkpath(root + QStringLiteral("/DEBIAN")) || !QDir().mkpath(docs))
        return {};
    QFile control(root + QStringLiteral("/DEBIAN/control"));
    QFile marker(root + markerPath);
    if (!control.open(QIODevice::WriteOnly) || !marker.open(QIODevice::WriteOnly))
        return {};
    control.write(QStringLiteral("Package: quorvel\nVersion: %1\nArchitecture: amd64\n"
                                 "Maintainer: Quorvel tests <tests@example.invalid>\n"
                                 "Description: stand-in of the update tests\n a package with one marker file\n")
                      .arg(version)
                      .toUtf8());
    marker.write(version.toUtf8() + '\n');
    control.close();
    marker.close();
    const QString file = root + QStringLiteral(".deb");
    return run(QStringLiteral("dpkg-deb"), {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), root, file})
            == 0
        ? file
        : QString();
}

void UpdatePackageTest::installsTheSignedPackage_data()
{
    QTest::addColumn<QString>("packageVersion");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("before");

    const QString ready = stateLine(QStringLiteral("ready"));
    QTest::newRow("newer package") << Offered << ready << int(Before::Nothing);
    QTest::newRow("newer package after a killed install") << Offered << ready << int(Before::KilledInstall);
    QTest::newRow("newer package while another tool holds dpkg's lock") << Offered << ready << int(Before::LockHeld);
    // Signed as 0.5.0, but the package inside is another version: older than
    // what runs, or the probe's self-built 99:0 with a postinst of its own.
    QTest::newRow("older package inside a signed manifest")
        << QStringLiteral("0.4.9") << stateLine(QStringLiteral("error"), NotOurs) << int(Before::Nothing);
    QTest::newRow("self-built 99:0 under a manifest naming 0.5.0")
        << QStringLiteral("99:0") << stateLine(QStringLiteral("error"), NotOurs) << int(Before::Nothing);
    // Newer than what runs (0.4.13), older than what is installed.
    QTest::newRow("older than the installed one")
        << Offered << stateLine(QStringLiteral("error"), NotNewer) << int(Before::NewerInstalled);
}

void UpdatePackageTest::installsTheSignedPackage()
{
    QFETCH(QString, packageVersion);
    QFETCH(QString, outcome);
    QFETCH(int, before);
    const QString package = buildPackage(packageVersion);
    QVERIFY(!package.isEmpty());
    const QString installedBefore = QStringLiteral("0.6.0");
    if (before == int(Before::KilledInstall)) {
        QVERIFY(QDir().mkpath(RootsFolder));
        QVERIFY(QFile::setPermissions(RootsFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile leftover(RootsFolder + QStringLiteral("/update.deb"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("half a package");
    } else if (before == int(Before::NewerInstalled)) {
        const QString installed = buildPackage(installedBefore);
        QVERIFY(!installed.isEmpty());
        QCOMPARE(run(QStringLiteral("dpkg"), {QStringLiteral("--install"), installed}), 0);
    }
    FrontendLock lock;
    if (before == int(Before::LockHeld))
        QVERIFY2(lock.take(), "dpkg's front-end lock is taken by another tool");

    QTemporaryDir home;
    StandInProcess standIn(home.filePath(QStringLiteral("standin-state.json")));
    const QString apiUrl = standIn.start({QStringLiteral("--offer-release"), Offered, QStringLiteral("--installer"),
                                          package});
    QVERIFY2(apiUrl.startsWith(QLatin1String("http://127.0.0.1:")), qPrintable(standIn.errors()));

    const InstanceSuffix suffix;
    QProcessEnvironment env = HarnessProcess::environment(home.filePath(QStringLiteral(".config")), suffix.text());
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QUORVEL_API_URL"), apiUrl);
    env.insert(QStringLiteral("QUORVEL_LANG"), QStringLiteral("pt"));
    env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_EMAIL"), AuthEndpoints::demoEmail());
    env.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_PASSWORD"), AuthEndpoints::demoPassword());
    env.insert(QStringLiteral("QUORVEL_HARNESS_UPDATE_ELEVATION"), QStringLiteral(FAKE_ELEVATION " --"));
    env.insert(QStringLiteral("QUORVEL_HARNESS_UPDATE_INSTALLER"), QStringLiteral(UPDATE_INSTALLER));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    HarnessProcess harness(env);
    harness.start({});
    QVERIFY(harness.waitForLine(QStringLiteral("authenticated="), ProcessTimeoutMs) == QLatin1String("authenticated=1"));

    if (lock.isHeld()) {
        // The install starts at "ready"; the lock goes a few seconds later.
        QVERIFY2(!harness.waitForLine(stateLine(QStringLiteral("ready")), UpdateTimeoutMs).isEmpty(),
                 qPrintable(harness.lines().join(QLatin1Char('\n'))));
        QTest::qWait(LockHeldMs);
        QVERIFY(harness.lines().filter(QStringLiteral("restart")).isEmpty());
        QVERIFY(installedQuorvel().isEmpty() || installedQuorvel().startsWith(QLatin1String("not-installed")));
        lock.release();
    }
    const bool installs = outcome == stateLine(QStringLiteral("ready"));
    if (installs) {
        QVERIFY2(!harness.waitForLine(QStringLiteral("restart"), UpdateTimeoutMs).isEmpty(),
                 qPrintable(harness.lines().join(QLatin1Char('\n'))));
        QCOMPARE(harness.waitForExit(ProcessTimeoutMs), 0);
        QCOMPARE(installedQuorvel(), QStringLiteral("installed ") + Offered);
        QFile marker(Marker);
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(marker.readAll(), Offered.toUtf8() + '\n');
    } else {
        QVERIFY2(!harness.waitForLine(outcome, UpdateTimeoutMs).isEmpty(),
                 qPrintable(harness.lines().join(QLatin1Char('\n'))));
        // Refused before apt: what was there before is there still.
        const QString expected = before == int(Before::NewerInstalled) ? QStringLiteral("installed ") + installedBefore
                                                                       : QString();
        QCOMPARE(installedQuorvel().startsWith(QLatin1String("not-installed")) ? QString() : installedQuorvel(),
                 expected);
        harness.process().write("quit\n");
        QCOMPARE(harness.waitForExit(ProcessTimeoutMs), 0);
        QVERIFY(harness.lines().filter(QStringLiteral("restart")).isEmpty());
    }
    const QStringList states = harness.lines().filter(StatePrefix);
    QCOMPARE(states, (QStringList{stateLine(QStringLiteral("checking")), stateLine(QStringLiteral("available")),
                                  stateLine(QStringLiteral("downloading")), stateLine(QStringLiteral("ready"))}
                      + (installs ? QStringList() : QStringList{outcome})));
    // Root's own copy is gone once the install has ended.
    QVERIFY(!QFileInfo::exists(RootsFolder));
}

QTEST_GUILESS_MAIN(UpdatePackageTest)
#include "tst_update_package.moc"
