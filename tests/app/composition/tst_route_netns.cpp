// A route turned on and off end to end, in the route lab's network
// namespaces (root): the whole composition on the game host, signed in to
// the service stand-in, with the real sluicer carrying the game stand-in's
// datagrams to its server through the exit relay.
#include "InstanceSuffix.h"
#include "LabWindowEnvironment.h"
#include "CompositionRig.h"
#include "LabSession.h"
#include "RouteLab.h"
#include "SettingsSandbox.h"

#include "ConnectionEndpoints.h"
#include "HistoryEndpoints.h"
#include "RelayProbeServer.h"
#include "ReportingEndpoints.h"
#include "SluicerProcesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <grp.h>
#include <iterator>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine; a wait this long means it never happened.
constexpr int LongWaitMs = 20000;
constexpr int ScanMs = 300;
constexpr int GameLinkTickMs = 1000;

QString appFolder()
{
    return QStringLiteral(QUORVEL_APP_FOLDER);
}

// The names of the game host's mangle chains that sluicer made.
QStringList sluicerChains(const RouteLab& lab)
{
    QStringList chains;
    for (const QString& line : lab.gameHostMangleTable().split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char(':')) && line.contains(QLatin1String("sluicer")))
            chains.append(line.section(QLatin1Char(' '), 0, 0));
    }
    return chains;
}

// The stats files in the run folder made since `since`.
QStringList statsFilesSince(const QString& runFolder, const QDateTime& since)
{
    QStringList made;
    for (const QFileInfo& file : QDir(runFolder).entryInfoList({QStringLiteral("*.stats")}, QDir::Files)) {
        if (file.birthTime().isValid() ? file.birthTime() >= since : file.lastModified() >= since)
            made.append(file.fileName());
    }
    return made;
}

// The reasons of the sessions' ends the service heard of, in order.
QStringList reportedEndReasons(const ReportingEndpoints& reporting)
{
    QStringList reasons;
    for (const QJsonValue& event : reporting.receivedEvents()) {
        const QJsonObject object = event.toObject();
        if (object.value(QStringLiteral("kind")).toString() == QLatin1String("connect.end"))
            reasons << object.value(QStringLiteral("data")).toObject().value(QStringLiteral("motivo")).toString();
    }
    return reasons;
}

qint64 packets(const CaptureController& capture)
{
    return capture.stats().value(QStringLiteral("packets"), -1).toLongLong();
}

QString helperPath()
{
    return QFileInfo(appFolder() + QStringLiteral("/bin/sluicer")).canonicalFilePath();
}

// Processes of the build's sluicer in the lab's game host.
int sluicersOnGameHost(const RouteLab& lab)
{
    struct stat gameHost {};
    if (::stat(qPrintable(QStringLiteral("/run/netns/") + lab.gameHostNamespace()), &gameHost) != 0)
        return -1;
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QString process = QStringLiteral("/proc/") + pid;
        struct stat network {};
        if (QFileInfo(process + QStringLiteral("/exe")).symLinkTarget() == helperPath()
            && ::stat(qPrintable(process + QStringLiteral("/ns/net")), &network) == 0 && network.st_ino == gameHost.st_ino)
            ++count;
    }
    return count;
}

// Processes anywhere on the machine named like the lab's game: the detector
// sees them all, whatever network namespace they play in.
int gamesNamedLikeTheLabs()
{
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == RouteLab::GameExecutable)
            ++count;
    }
    return count;
}

// A sudoers entry that lets one user run one program as root without a
// password, for as long as the object lives.
class SudoersEntry {
public:
    SudoersEntry(const QString& user, const QString& program)
        : m_path(QStringLiteral("/etc/sudoers.d/quorvel-route-test-%1").arg(::getpid()))
    {
        QFile file(m_path);
        m_ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write((user + QStringLiteral(" ALL=(root) NOPASSWD: ") + program + QLatin1Char('\n')).toUtf8()) > 0;
        file.close();
        m_ok = m_ok && ::chmod(qPrintable(m_path), 0440) == 0
            && QProcess::execute(QStringLiteral("/usr/sbin/visudo"), {QStringLiteral("-cqf"), m_path}) == 0;
    }
    ~SudoersEntry() { QFile::remove(m_path); }
    SudoersEntry(const SudoersEntry&) = delete;
    SudoersEntry& operator=(const SudoersEntry&) = delete;

    bool isValid() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};

// The route session driver as the user on the game host (where the test's
// thread is), its lines collected as they come.
class DriverProcess {
public:
    DriverProcess(const sluicerprocesses::TestUser& user, const QString& serviceUrl, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_API_URL"), serviceUrl);
        const QString home = QString::fromStdString(user.home());
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_EMAIL"), AuthEndpoints::demoEmail());
        environment.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_PASSWORD"), AuthEndpoints::demoPassword());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const uid_t uid = user.uid();
        const gid_t gid = user.gid();
        m_process.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
        });
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
        });
        m_process.start(QStringLiteral(QUORVEL_ROUTE_DRIVER), arguments);
    }
    ~DriverProcess()
    {
        tell("quit");
        if (!m_process.waitForFinished(LongWaitMs))
            m_process.kill();
    }

    void tell(const QByteArray& command) { m_process.write(command + '\n'); }
    // Whether a line starting with the prefix came.
    bool said(const QString& prefix) const { return !linesStartingWith(prefix).isEmpty(); }
    QStringList linesStartingWith(const QString& prefix) const
    {
        QStringList found;
        std::copy_if(m_lines.begin(), m_lines.end(), std::back_inserter(found),
                     [&](const QString& line) { return line.startsWith(prefix); });
        return found;
    }
    QString transcript() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QProcess m_process;
    QStringList m_lines;
};

// The whole back end on the game host against the lab's service, made from
// the settings as they stand. At the end, as at quitting, the session ends
// and sluicer stops before the controllers go.
class LabApp {
public:
    LabApp(const RouteLab& lab, const QString& tag, CaptureSettings capture)
        : m_rig(lab.serviceUrl(), tag, std::move(capture))
    {
    }
    ~LabApp() { LabSession::stopRoute(app()); }
    LabApp(const LabApp&) = delete;
    LabApp& operator=(const LabApp&) = delete;

    Composition& app() { return *m_rig.composition; }

    // Signed in to the demo account, its relay list loaded.
    bool signIn()
    {
        app().auth().login(AuthEndpoints::demoEmail(), AuthEndpoints::demoPassword());
        return QTest::qWaitFor([this] { return app().auth().authenticated() && app().routes().rowCount() > 0; },
                               LongWaitMs);
    }

private:
    CompositionRig m_rig;
};

} // namespace

class RouteNetnsTest : public QObject {
    Q_OBJECT

public:
    explicit RouteNetnsTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void routeOnAndOffAsRoot();
    void theRouteFollowsTheGameByItself();
    void routeOnAndOffAsUserThroughTheLauncher();
    void windowShowsTheRouteFollowingTheGame();

private:
    // The game detected, selected and the chosen relay known.
    void awaitSelectedGame(Composition& app);

    const SettingsSandbox& m_sandbox;
    std::unique_ptr<RouteLab> m_lab;
};

void RouteNetnsTest::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("the route lab makes network namespaces and sluicer captures as root");
    m_lab = std::make_unique<RouteLab>(RouteLab::Options{.gameStandIn = QStringLiteral(QUORVEL_GAME_STANDIN), .stateFile = {}, .gameEchoes = true});
    QVERIFY2(m_lab->start(), qPrintable(m_lab->errorString()));
    QVERIFY2(m_lab->startGame(), qPrintable(m_lab->errorString()));
}

void RouteNetnsTest::cleanup()
{
    // Each case leaves the game host as it found it, the game playing.
    if (!m_lab)
        return;
    QTRY_VERIFY_WITH_TIMEOUT(sluicerChains(*m_lab).isEmpty(), LongWaitMs);
    if (!m_lab->game().isRunning())
        QVERIFY2(m_lab->startGame(), qPrintable(m_lab->errorString()));
}

void RouteNetnsTest::cleanupTestCase()
{
    m_lab.reset();
}

void RouteNetnsTest::awaitSelectedGame(Composition& app)
{
    app.detector().start(ScanMs);
    QTRY_COMPARE_WITH_TIMEOUT(app.detector().runningGame(), QString::fromLatin1(RouteLab::GameTitle), LongWaitMs);
    QCOMPARE(app.conn().gameName(), QString::fromLatin1(RouteLab::GameTitle));
    QTRY_COMPARE_WITH_TIMEOUT(app.choice().selectedId(), RouteLab::ExitServerId, LongWaitMs);
}

void RouteNetnsTest::routeOnAndOffAsRoot()
{
    // The run folder is root's own: sluicer accepts only its parent's user's.
    CaptureSettings settings;
    settings.applicationFolder = appFolder();
    LabSession::turnAutoConnectOff();
    LabApp lab(*m_lab, QStringLiteral("root"), settings);
    QVERIFY(lab.signIn());
    Composition& app = lab.app();
    ConnectionController& conn = app.conn();
    CaptureController& capture = app.capture();
    const QDateTime begun = QDateTime::currentDateTime().addSecs(-1);
    awaitSelectedGame(app);
    QCOMPARE(capture.helperPath(), QFileInfo(appFolder() + QStringLiteral("/bin/sluicer")).canonicalFilePath());
    QVERIFY(capture.isElevated());

    // Before the route the server hears the game straight from the game
    // host, and answers its echo requests.
    QTRY_VERIFY_WITH_TIMEOUT(m_lab->datagramsFrom(RouteLab::gameHostAddress()) > 0, LongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_lab->game().echoReplies() > 0, LongWaitMs);
    QVERIFY(LabSession::connectToChosen(app));
    QTRY_VERIFY_WITH_TIMEOUT(conn.isConnected(), LongWaitMs);
    QCOMPARE(conn.routeLabel(), QStringLiteral("%1 · %2").arg(RouteLab::ExitCity, RouteLab::ExitCountry));
    QTRY_VERIFY2_WITH_TIMEOUT(capture.state() == QLatin1String("ativo"),
                              qPrintable(capture.state() + QLatin1Char(' ') + capture.lastError()
                                         + QLatin1Char(' ') + conn.error()),
                              LongWaitMs);
    QVERIFY(!sluicerChains(*m_lab).isEmpty());

    // Through the tunnel the server hears the exit relay, more and more.
    const int viaExit = m_lab->datagramsFrom(RouteLab::exitRelayAddress());
    QTRY_VERIFY_WITH_TIMEOUT(m_lab->datagramsFrom(RouteLab::exitRelayAddress()) > viaExit + 5, LongWaitMs);

    // The figures move while the route is on.
    QTRY_VERIFY_WITH_TIMEOUT(packets(capture) > 0, LongWaitMs);
    const qint64 firstPackets = packets(capture);
    QTRY_VERIFY_WITH_TIMEOUT(packets(capture) > firstPackets, LongWaitMs);
    QVERIFY(capture.stats().contains(QStringLiteral("tick")));
    QTRY_COMPARE_WITH_TIMEOUT(capture.gameServer(),
                              QStringLiteral("%1:%2").arg(RouteLab::serverAddress()).arg(RouteLab::ServerPort),
                              LongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(conn.pingMs() >= 0, LongWaitMs);
    QSignalSpy pings(&conn, &ConnectionController::statsChanged);
    QVERIFY(pings.wait(LongWaitMs));

    // Off: sluicer gone with its chain and its stats file, the end record
    // at the service and the session in the history.
    const int started = m_lab->endpoints().connections()->sessions().size();
    QCOMPARE(started, 1);
    const int sessionId = m_lab->endpoints().connections()->sessions().constFirst().id;
    conn.disconnect();
    QCOMPARE(capture.state(), QStringLiteral("parado"));
    QVERIFY(sluicerChains(*m_lab).isEmpty());
    QCOMPARE(statsFilesSince(CaptureController::runDirectory(), begun), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(m_lab->endpoints().connections()->endedSessions().size(), 1, LongWaitMs);
    const QJsonObject endRecord = m_lab->endpoints().connections()->endedSessions().constFirst().endRecord;
    QVERIFY(endRecord.value(QStringLiteral("avgPingMs")).toInt() >= 0);
    // Listed without asking: the reload after the end record's reply.
    QTRY_VERIFY_WITH_TIMEOUT(!app.history().entries().isEmpty(), LongWaitMs);
    QCOMPARE(app.history().entries().constFirst().sessionId, sessionId);

    // And the game goes straight to its server again.
    const int direct = m_lab->datagramsFrom(RouteLab::gameHostAddress());
    QTRY_VERIFY_WITH_TIMEOUT(m_lab->datagramsFrom(RouteLab::gameHostAddress()) > direct + 5, LongWaitMs);
}

// Nobody asks for the route: with the game's route fixed to the exit relay,
// the game starting is enough, and its end ends the session.
void RouteNetnsTest::theRouteFollowsTheGameByItself()
{
    m_lab->stopGame();
    // Another program of that name (a benchmark's game) would start the
    // route, or keep it on, in the lab's game's place.
    QTRY_VERIFY2_WITH_TIMEOUT(gamesNamedLikeTheLabs() == 0, "another process plays the lab's game", 3 * LongWaitMs);
    CaptureSettings settings;
    settings.applicationFolder = appFolder();
    LabSession::fixRouteForGame(QString::fromLatin1(RouteLab::GameTitle), RouteLab::ExitServerId);
    LabApp lab(*m_lab, QStringLiteral("follow"), settings);
    QVERIFY(lab.signIn());
    Composition& app = lab.app();
    ConnectionController& conn = app.conn();
    GameLink& link = app.gameLink();
    GameTarget& target = app.target();
    const QString server = QStringLiteral("%1:%2").arg(RouteLab::serverAddress()).arg(RouteLab::ServerPort);
    QVERIFY(app.autoConnect().isEnabled());
    app.detector().start(ScanMs);
    link.start(GameLinkTickMs);
    m_lab->exitProbe().clearProbes();
    ReportingEndpoints& reporting = *m_lab->endpoints().reporting();
    reporting.clear();
    QTest::qWait(2 * ScanMs);
    QVERIFY2(!conn.isConnected() && !conn.isBusy(),
             qPrintable(QStringLiteral("%1 %2 %3 [%4]").arg(conn.isConnected()).arg(conn.isBusy())
                            .arg(app.detector().runningGame(), conn.gameName())));

    QVERIFY2(m_lab->startGame(), qPrintable(m_lab->errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(app.capture().state() == QLatin1String("ativo"),
                              qPrintable(app.capture().state() + QLatin1Char(' ') + conn.error()), LongWaitMs);
    QCOMPARE(conn.sessionGame(), QString::fromLatin1(RouteLab::GameTitle));
    QCOMPARE(conn.serverId(), RouteLab::ExitServerId);
    const int viaExit = m_lab->datagramsFrom(RouteLab::exitRelayAddress());
    QTRY_VERIFY_WITH_TIMEOUT(m_lab->datagramsFrom(RouteLab::exitRelayAddress()) > viaExit + 5, LongWaitMs);

    // The game's link: the server sluicer saw is its main connection, on the
    // route, its round trip from the echo exchange through the tunnel.
    QTRY_COMPARE_WITH_TIMEOUT(link.mainServer(), server, LongWaitMs);
    QVERIFY(link.viaRoute());
    const QVariantMap main = link.connections().constFirst().toMap();
    QCOMPARE(main.value(QStringLiteral("protocol")).toString(), QStringLiteral("UDP"));
    QVERIFY(main.value(QStringLiteral("main")).toBool());
    QVERIFY(main.value(QStringLiteral("viaRoute")).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(link.gameSource(), QStringLiteral("eco"), LongWaitMs);
    QVERIFY(link.gameMs() >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(link.directMs() >= 0, LongWaitMs);

    // The target is that live server, and the relay's leg to it comes from
    // the relay's probe port, asked with the relay's ticket.
    QTRY_COMPARE_WITH_TIMEOUT(target.source(), QStringLiteral("live"), LongWaitMs);
    QCOMPARE(target.address(), server);
    QTRY_COMPARE_WITH_TIMEOUT(app.routes().byId(RouteLab::ExitServerId).value(QStringLiteral("legMs")).toInt(),
                              RouteLab::ExitLegMs, LongWaitMs);
    const QString asked = QStringLiteral("ip=%1&port=%2").arg(RouteLab::serverAddress()).arg(RouteLab::ServerPort);
    const std::vector<RelayProbeServer::Probe> probes = m_lab->exitProbe().probes();
    QVERIFY(std::any_of(probes.begin(), probes.end(), [&](const RelayProbeServer::Probe& probe) {
        return QString::fromStdString(probe.query).startsWith(asked) && probe.ticket.has_value();
    }));

    // The game ends: two scans without it end the session, and sluicer goes
    // with its rules.
    m_lab->stopGame();
    QTRY_VERIFY_WITH_TIMEOUT(!conn.isConnected(), LongWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(sluicerChains(*m_lab), QStringList(), LongWaitMs);
    QCOMPARE(sluicersOnGameHost(*m_lab), 0);
    QTRY_VERIFY_WITH_TIMEOUT((DebugReporter::instance()->flush(), !reportedEndReasons(reporting).isEmpty()),
                             LongWaitMs);
    QCOMPARE(reportedEndReasons(reporting), QStringList{QStringLiteral("jogo_fechou")});
}

void RouteNetnsTest::routeOnAndOffAsUserThroughTheLauncher()
{
    const sluicerprocesses::TestUser user;
    QVERIFY2(user.exists(), "useradd failed");
    const passwd* account = ::getpwuid(user.uid());
    QVERIFY(account);
    const QString launcher = QFileInfo(appFolder() + QStringLiteral("/bin/sluicer-launch")).canonicalFilePath();
    QVERIFY2(!launcher.isEmpty(), "no launcher beside sluicer");
    const SudoersEntry sudoers(QString::fromLocal8Bit(account->pw_name), launcher);
    QVERIFY2(sudoers.isValid(), "the sudoers entry could not be made");
    // The game is the user's own, as the player's is: another account's
    // program of the game's name is no game of theirs. Stopped before the
    // account goes; cleanup() starts the lab's own again.
    m_lab->stopGame();
    QVERIFY2(m_lab->startGame(std::pair{user.uid(), user.gid()}), qPrintable(m_lab->errorString()));
    const struct GameStop {
        RouteLab& lab;
        ~GameStop() { lab.stopGame(); }
    } gameStop{*m_lab};

    DriverProcess driver(user, m_lab->serviceUrl(), {appFolder(), QStringLiteral("sudo"), QStringLiteral("-n")});
    QTRY_VERIFY2_WITH_TIMEOUT(driver.said(QStringLiteral("signed-in")), qPrintable(driver.transcript()), LongWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(driver.said(QStringLiteral("selected ") + QString::fromLatin1(RouteLab::GameTitle)),
                              qPrintable(driver.transcript()), LongWaitMs);
    driver.tell("connect");
    QTRY_VERIFY2_WITH_TIMEOUT(driver.said(QStringLiteral("state ativo")), qPrintable(driver.transcript()), LongWaitMs);
    QCOMPARE(sluicersOnGameHost(*m_lab), 1);

    // The figures come from the run files sluicer writes as root.
    const int viaExit = m_lab->datagramsFrom(RouteLab::exitRelayAddress());
    QTRY_VERIFY_WITH_TIMEOUT(m_lab->datagramsFrom(RouteLab::exitRelayAddress()) > viaExit + 5, LongWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(driver.linesStartingWith(QStringLiteral("stats ")).size() >= 2,
                              qPrintable(driver.transcript()), LongWaitMs);
    const QStringList stats = driver.linesStartingWith(QStringLiteral("stats "));
    QVERIFY2(stats.constLast().section(QLatin1Char(' '), 1, 1).toLongLong()
                 > stats.constFirst().section(QLatin1Char(' '), 1, 1).toLongLong(),
             qPrintable(driver.transcript()));

    // STOP in the status file ends it: no process and no rule left.
    driver.tell("disconnect");
    QTRY_VERIFY2_WITH_TIMEOUT(driver.said(QStringLiteral("state parado")), qPrintable(driver.transcript()), LongWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(sluicersOnGameHost(*m_lab), 0, LongWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(sluicerChains(*m_lab), QStringList(), LongWaitMs);
}

// The whole application (the entry harness) on the game host, signed in to
// the lab's service, as scripts/run.sh --route shows it: the game starts once
// the window is up, the route turns on by itself with the relay choice on
// automatic, and the window is saved with the home page's route panel showing
// it. The panel's buttons then turn it off and on again.
void RouteNetnsTest::windowShowsTheRouteFollowingTheGame()
{
    m_lab->stopGame();
    // The application finds sluicer beside itself, as installed.
    QTemporaryDir installed;
    QVERIFY(installed.isValid() && QDir(installed.path()).mkpath(QStringLiteral("bin")));
    const QString program = installed.filePath(QStringLiteral("quorvel"));
    QVERIFY(QFile::copy(QStringLiteral(QUORVEL_ENTRY_HARNESS), program));
    QVERIFY(QFile::copy(helperPath(), installed.filePath(QStringLiteral("bin/sluicer"))));

    const InstanceSuffix suffix(QStringLiteral("route"));
    QProcessEnvironment environment = labWindowEnvironment(m_lab->serviceUrl(),
        m_sandbox.path(QStringLiteral("window-home")), suffix.text());
    environment.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_EMAIL"), AuthEndpoints::demoEmail());
    environment.insert(QStringLiteral("QUORVEL_HARNESS_LOGIN_PASSWORD"), AuthEndpoints::demoPassword());
    environment.insert(QStringLiteral("QUORVEL_HARNESS_AUTOCONNECT"), QStringLiteral("1"));
    // Ahead of the window: a window still running when the case ends is
    // killed by QProcess's destructor, whose last reads still reach the lines.
    QStringList lines;
    QProcess window;
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&window, &QProcess::readyReadStandardOutput, [&] {
        while (window.canReadLine())
            lines.append(QString::fromUtf8(window.readLine()).trimmed());
    });
    const auto said = [&lines](const QString& line) { return lines.contains(line); };
    window.start(program, {});
    QTRY_VERIFY2_WITH_TIMEOUT(said(QStringLiteral("authenticated=1")), qPrintable(lines.join(QLatin1Char('\n'))),
                              LongWaitMs);

    // The game appears; the window's detector finds it, and the route goes
    // on by itself once the relay's figures are in, or the wait for the
    // direct figure is over.
    const auto transcript = [&lines] { return lines.join(QLatin1Char('\n')).toLocal8Bit(); };
    m_lab->exitProbe().clearProbes();
    const int viaExit = m_lab->datagramsFrom(RouteLab::exitRelayAddress());
    QVERIFY2(m_lab->startGame(), qPrintable(m_lab->errorString()));
    QTRY_VERIFY2_WITH_TIMEOUT(m_lab->datagramsFrom(RouteLab::exitRelayAddress()) > viaExit + 5, transcript().constData(),
                              3 * LongWaitMs);
    // The target went live: the relay was asked for its leg to the server.
    const QString asked = QStringLiteral("ip=%1&port=%2").arg(RouteLab::serverAddress()).arg(RouteLab::ServerPort);
    QTRY_VERIFY_WITH_TIMEOUT(std::ranges::any_of(m_lab->exitProbe().probes(), [&](const RelayProbeServer::Probe& probe) {
                                 return QString::fromStdString(probe.query).startsWith(asked);
                             }),
                             LongWaitMs);
    // The routes page, where the player turns the route off and on.
    window.write("click navRoutes\n");
    QTRY_VERIFY_WITH_TIMEOUT(said(QStringLiteral("clicked navRoutes 1")), LongWaitMs);
    QTest::qWait(5000); // statistics lines, the game's figures and pings on the page

    const QString folder = QStringLiteral(QUORVEL_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    const QString screenshot = folder + QStringLiteral("/routes-page-route-on.png");
    window.write(("screenshot " + screenshot + "\n").toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(said(QStringLiteral("screenshot saved")), LongWaitMs);

    // Off by hand: the game goes straight to its server again, and the route
    // stays off while it plays; on again by hand, through the exit relay.
    lines.removeAll(QStringLiteral("clicked connectButton 1"));
    window.write("click connectButton\n");
    QTRY_VERIFY_WITH_TIMEOUT(said(QStringLiteral("clicked connectButton 1")), LongWaitMs);
    const int direct = m_lab->datagramsFrom(RouteLab::gameHostAddress());
    QTRY_VERIFY2_WITH_TIMEOUT(m_lab->datagramsFrom(RouteLab::gameHostAddress()) > direct + 5,
                              transcript().constData(), LongWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(sluicerChains(*m_lab), QStringList(), LongWaitMs);
    const int afterOff = m_lab->datagramsFrom(RouteLab::exitRelayAddress());
    QTest::qWait(4000); // the game link's ticks ask AutoConnect every second
    QCOMPARE(m_lab->datagramsFrom(RouteLab::exitRelayAddress()), afterOff);
    QVERIFY(sluicerChains(*m_lab).isEmpty());
    QDeadlineTimer deadline(LongWaitMs);
    while (m_lab->datagramsFrom(RouteLab::exitRelayAddress()) <= afterOff + 5 && !deadline.hasExpired()) {
        window.write("click connectButton\n");
        QTest::qWait(1000);
    }
    QVERIFY2(m_lab->datagramsFrom(RouteLab::exitRelayAddress()) > afterOff + 5, transcript().constData());
    window.write("quit\n");
    if (!window.waitForFinished(LongWaitMs))
        window.kill();
    QTRY_COMPARE_WITH_TIMEOUT(sluicerChains(*m_lab), QStringList(), LongWaitMs);
}

QUORVEL_SANDBOXED_TEST_MAIN(RouteNetnsTest, QGuiApplication)
#include "tst_route_netns.moc"
