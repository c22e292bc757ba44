// CaptureController against the fake sluicer, started directly or through a
// recording elevation tool and the real launcher, in a throw-away home.
#include "CaptureRig.h"
#include "LoginAuthorityStandIn.h"
#include "PkexecWords.h"
#include "PrivateSessionBus.h"
#include "sluicer/CaptureTexts.h"
#include "sluicer/HelperArguments.h"
#include "sluicer/HelperTexts.h"
#include "sluicer/HelperWatch.h"

#include "service/DebugReporter.h"

#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>
#include <utime.h>

using Launch = CaptureRig::Launch;
// Lets the enum travel in a QVariant, which the "launch" data columns and QFETCH rely on. The
// macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace below, and ahead of the first use as a column type.
Q_DECLARE_METATYPE(CaptureRig::Launch)

namespace {

// A ticket that passes every check made on it in these tests. The id and key take their lengths
// from TunnelTicket's own constants, and each byte field has its own fill byte, so two swapped
// fields would not compare equal. Tests spoil one field of it at a time.
TunnelTicket validTicket(int serverId)
{
    TunnelTicket ticket;
    ticket.serverId = serverId;
    ticket.tcpPort = 27200;
    ticket.sessionId = QByteArray(TunnelTicket::SessionIdSize, '\x11');
    ticket.ticket = QByteArray(56, '\x22');
    ticket.sessionKey = QByteArray(TunnelTicket::SessionKeySize, '\x33');
    // The ten minutes count from this call. Tickets built in a _data function therefore start to
    // run when the rows are made, not when their row is executed.
    ticket.deadline = QDeadlineTimer(std::chrono::minutes(10));
    return ticket;
}

TunnelTicket expiredTicket(int serverId)
{
    TunnelTicket ticket = validTicket(serverId);
    // A deadline built from 0 has already expired when it is made. All other fields stay valid, so
    // a refusal can only come from the deadline.
    ticket.deadline = QDeadlineTimer(0);
    return ticket;
}

// Builds an exit or entry path. The ticket is taken as given and its serverId is not compared with
// the path's, so callers pass the same id to both.
TunnelPath path(int serverId, const QString& host, const TunnelTicket& ticket)
{
    TunnelPath result;
    result.serverId = serverId;
    result.host = host;
    // Each server gets its own port from its id: server 7 gets 27107, server 1 gets 27101.
    result.udpPort = 27100 + serverId;
    result.ticket = ticket;
    return result;
}

// Game folders as Steam names them, with everything a shell or a quoting
// scheme would read as its own.
const QString AwkwardFolders = QString::fromUtf8(
    "/games/Baldur's Gate 3|/jogos/Assassin’s Creed  II|/x/$HOME; rm -rf ~ `id`|/jogos/Ação 日本語");

// The smallest request that starts: one exit on the loopback address, UDP ranges only, no entries
// and no TCP ticket. The pipe name, the run files, the parent process and the proxy ports are left
// unset, since they are not the caller's to choose; startsWatchesAndStops fills them in before it
// compares command lines.
TunnelRequest request()
{
    TunnelRequest result;
    result.exit = path(7, QStringLiteral("127.0.0.1"), validTicket(7));
    result.udpRanges = QStringLiteral("27015-27030");
    result.processes = QStringLiteral("it's game.exe");
    result.processDirs = AwkwardFolders;
    result.processStrict = true;
    return result;
}

// Takes the request by value, so the caller's own copy stays UDP only. The TCP range, here one
// single port, and its ticket are set together because a TCP range without a ticket is refused.
TunnelRequest withTcp(TunnelRequest base)
{
    base.tcpRanges = QStringLiteral("27040-27040");
    base.tcpTicket = validTicket(7);
    return base;
}

// The data of every queued event of a kind, oldest first.
QList<QJsonObject> eventsOf(const DebugReporter& reporter, const QString& kind)
{
    QList<QJsonObject> found;
    for (const QJsonValue& event : reporter.queuedEvents()) {
        if (event[QStringLiteral("kind")].toString() == kind)
            found << event[QStringLiteral("data")].toObject();
    }
    return found;
}

// Command lines are recorded as bytes, so the expected one is turned into UTF-8 and compared as
// bytes. That way a difference in encoding cannot hide behind an equal QString.
QByteArrayList utf8(const QStringList& texts)
{
    QByteArrayList bytes;
    for (const QString& text : texts)
        bytes << text.toUtf8();
    return bytes;
}

// The value after an option in a recorded command line.
QString optionValue(const QByteArrayList& arguments, const char* option)
{
    // Takes the first argument that equals the option as a whole, and the argument after it. An
    // absent option, or one that is last on the line, gives an empty string; a direct start, which
    // passes no statistics file, is recognised that way.
    const qsizetype at = arguments.indexOf(QByteArray(option));
    return at >= 0 && at + 1 < arguments.size() ? QString::fromUtf8(arguments.at(at + 1)) : QString();
}

// What is wrong in a row of checksBeforeLaunch. Some values change the rig's files or settings and
// others the request; each spoils one thing and leaves the rest startable.
enum class Fault {
    None,
    SluicerMissing,
    CaptureLayerMissing,
    ExitHostIsAName,
    ExitPortZero,
    ExitTicketExpired,
    NoRanges,
    TcpOnlyWithoutTicket,
    RunFolderOpenToOthers,
    RunFolderIsALink,
};

// How the installed program's private folder has been tampered with.
enum class Tamper {
    None,
    FolderOpenToEveryone,
    FolderAboveOpenToGroup,
    SluicerOpenToGroup,
    LauncherIsALink,
};

// What failures() does besides running the script. Unrunnable and Impostor are prepared before the
// start. PushRenew and AdvanceClock are carried out only after the session has become active, so
// their rows must also set wasActive.
enum class Step {
    None,
    PushRenew,    // write to the pipe once active
    AdvanceClock, // let the stats file fall silent once active
    Unrunnable,   // sluicer cannot be executed
    Impostor,     // another program connects to the pipe
};

} // namespace

// Declared after the unnamed namespace is closed, because the macro needs global scope, and before
// the class, whose data functions use these enums as column types.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Tamper)

class CaptureControllerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before the others, then the slots in the order declared here.
    // A slot ending in _data is not a test of its own: it fills the rows for the slot of the same
    // name, which then runs once for each row.
    void initTestCase();
    void checksBeforeLaunch_data();
    void checksBeforeLaunch();
    void proxyPortTaken();
    void installedProgramTrustsOnlyItsAdministrator_data();
    void installedProgramTrustsOnlyItsAdministrator();
    void startsWatchesAndStops_data();
    void startsWatchesAndStops();
    void keepsUsableEntries_data();
    void keepsUsableEntries();
    void failures_data();
    void failures();
    void elevationRefusals_data();
    void elevationRefusals();
    void aStartThatShowsAPromptForgetsTheMissingAgent();
    void lateReadyLeavesError_data();
    void lateReadyLeavesError();
    void stopEndsSluicerThatIgnoresTerm();
    void overlongOutputLineDropped();
    void quittingLaunchesNothing_data();
    void quittingLaunchesNothing();
    void purgesOldRunFiles();
    void runFilesAreNamedWithoutLinks();
    void stopWithNothingRunning();
    void adminPromptAskedOnlyWithoutRights();

private:
    // Where the check of the administrator prompt finds polkit and logind
    // answering: a prompt is possible as far as it can tell.
    PrivateSessionBus m_promptBus;
    // Made in initTestCase, once the bus has an address to serve on. It is declared after the bus,
    // so it is destroyed first, while the bus it is connected to still exists.
    std::unique_ptr<LoginAuthorityStandIn> m_authorities;
};

// Brings up the bus and the services on it that the prompt tests ask. If a check fails here, Qt
// Test runs none of the test functions, so a machine without dbus-daemon shows one clear failure
// rather than many odd ones.
void CaptureControllerTest::initTestCase()
{
    QVERIFY2(!m_promptBus.address().isEmpty(), "dbus-daemon did not start");
    m_authorities = std::make_unique<LoginAuthorityStandIn>(m_promptBus.address(), LoginAuthorityStandIn::Options{});
    QVERIFY(m_authorities->isServing());
}

void CaptureControllerTest::checksBeforeLaunch_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("text");

    QTest::newRow("sluicer missing") << Fault::SluicerMissing << CaptureTexts::helperMissing().text();
    QTest::newRow("capture layer missing") << Fault::CaptureLayerMissing << CaptureTexts::captureLayerMissing().text();
    QTest::newRow("exit host is a name") << Fault::ExitHostIsAName << CaptureTexts::invalidRoute().text();
    QTest::newRow("exit port 0") << Fault::ExitPortZero << CaptureTexts::invalidRoute().text();
    QTest::newRow("exit ticket expired") << Fault::ExitTicketExpired << CaptureTexts::noRouteTicket().text();
    QTest::newRow("no port ranges") << Fault::NoRanges << CaptureTexts::noPortRanges().text();
    QTest::newRow("TCP only without its ticket") << Fault::TcpOnlyWithoutTicket << CaptureTexts::noTcpTicket().text();
    // The text of the two run folder rows names the folder, which exists only once a rig has been
    // made. The column stays empty here and the test fills it in.
    QTest::newRow("run folder open to others") << Fault::RunFolderOpenToOthers << QString();
    QTest::newRow("run folder is a link") << Fault::RunFolderIsALink << QString();
}

// Each check in its order: its text, "erro", and nothing left behind: no
// sluicer, no pipe, no proxy, no run files.
void CaptureControllerTest::checksBeforeLaunch()
{
    QFETCH(Fault, fault);
    QFETCH(QString, text);

    // The capture layer is a matter of settings, so it is changed through the callback as the rig
    // is built. The remaining faults are made afterwards, but still before the controller is asked
    // for.
    CaptureRig rig(Launch::Elevated, [fault](CaptureSettings& settings) {
        if (fault == Fault::CaptureLayerMissing)
            settings.isDriverAvailable = [] { return false; };
    });
    // Starts from a request with both UDP and TCP, so that each fault is the only thing wrong. It
    // also means that NoRanges has to clear both ranges, not just one.
    TunnelRequest tunnel = withTcp(request());
    // Where leftovers are looked for at the end. It differs from the rig's run folder only in the
    // link case, where the real folder has been moved aside.
    QString realRunFolder = rig.runFolder();
    switch (fault) {
    case Fault::SluicerMissing:
        rig.removeSluicer();
        break;
    case Fault::ExitHostIsAName:
        tunnel.exit.host = QStringLiteral("relay.example");
        break;
    case Fault::ExitPortZero:
        tunnel.exit.udpPort = 0;
        break;
    case Fault::ExitTicketExpired:
        tunnel.exit.ticket = expiredTicket(7);
        break;
    case Fault::NoRanges:
        tunnel.udpRanges.clear();
        tunnel.tcpRanges.clear();
        break;
    // Without the UDP ranges only TCP is left to carry, and an empty ticket takes the place of the
    // valid one. The request still has ranges, so the refusal must be about the ticket and not
    // about missing ranges.
    case Fault::TcpOnlyWithoutTicket:
        tunnel.udpRanges.clear();
        tunnel.tcpTicket = TunnelTicket();
        break;
    case Fault::RunFolderOpenToOthers:
        // Mode 0755 gives group and others reading and entering but no writing. Even that much is
        // refused for the run folder.
        QVERIFY(::chmod(QFile::encodeName(rig.runFolder()).constData(), 0755) == 0);
        text = CaptureTexts::noRunFolder(rig.runFolder()).text();
        break;
    case Fault::RunFolderIsALink:
        realRunFolder = rig.runFolder() + QStringLiteral("-elsewhere");
        // The folder is moved and a link put at its old name. The path still leads to the same
        // folder with the same rights, so the link itself is the only reason to refuse it.
        QVERIFY(QDir().rename(rig.runFolder(), realRunFolder));
        QVERIFY(QFile::link(realRunFolder, rig.runFolder()));
        text = CaptureTexts::noRunFolder(rig.runFolder()).text();
        break;
    case Fault::CaptureLayerMissing:
    case Fault::None:
        break;
    }

    CaptureController& capture = rig.controller();
    QCOMPARE(capture.helperAvailable(), fault != Fault::SluicerMissing);
    // The place named when it is missing: where this build looks first.
    QCOMPARE(capture.helperSought(), rig.binFolder() + QStringLiteral("/sluicer"));
    // The spy is connected before start(), so a controller that went busy for a moment and came
    // back would be counted too. Asking isBusy() afterwards would miss that.
    QSignalSpy busy(&capture, &CaptureController::busyChanged);
    QVERIFY(!capture.start(tunnel));
    QCOMPARE(capture.lastError(), text);
    QCOMPARE(capture.state(), QStringLiteral("erro"));
    QVERIFY(!capture.isBusy() && !capture.isActive());
    QCOMPARE(busy.count(), 0);
    QCOMPARE(capture.pathCount(), 0);
    QVERIFY(!rig.elevationRan());
    QVERIFY(!rig.pipeLeft());
    // Retried rather than asked once, because the port may become free a little after start() has
    // returned.
    QTRY_VERIFY(rig.proxyPortFree());
    // QDir::System is included so that sockets, FIFOs and other special files left in the folder
    // are listed as well, not only regular ones.
    QCOMPARE(QDir(realRunFolder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot), QStringList());
}

void CaptureControllerTest::installedProgramTrustsOnlyItsAdministrator_data()
{
    QTest::addColumn<Tamper>("tamper");
    // The step the refusal names, below the rig's application folder; empty: none.
    QTest::addColumn<QString>("named");

    QTest::newRow("as installed") << Tamper::None << QString();
    QTest::newRow("private folder writable by everyone") << Tamper::FolderOpenToEveryone << QStringLiteral("/bin");
    QTest::newRow("folder above writable by its group") << Tamper::FolderAboveOpenToGroup << QString("/");
    QTest::newRow("sluicer writable by its group") << Tamper::SluicerOpenToGroup << QStringLiteral("/bin/sluicer");
    QTest::newRow("launcher replaced by a link") << Tamper::LauncherIsALink << QStringLiteral("/bin/sluicer-launch");
}

// The installed program starts sluicer only from its private folder, and
// only while nobody but the administrator can change the programs there or
// any folder above them; otherwise the route stays off, nothing is launched,
// and the error line names what is open.
void CaptureControllerTest::installedProgramTrustsOnlyItsAdministrator()
{
    QFETCH(Tamper, tamper);
    QFETCH(QString, named);

    CaptureRig rig(Launch::Elevated);
    // Matters only to the untampered row, which has to become active and stay so until stop(). In
    // the refused rows sluicer is never started and the script is not read.
    rig.script({QStringLiteral("say READY"), QStringLiteral("sleep 60000")});
    rig.useAdministeredLayout();
    const QString top = rig.applicationFolder();
    const QString launcher = rig.binFolder() + QStringLiteral("/sluicer-launch");
    switch (tamper) {
    case Tamper::FolderOpenToEveryone:
        QVERIFY(::chmod(QFile::encodeName(rig.binFolder()).constData(), 0777) == 0);
        break;
    case Tamper::FolderAboveOpenToGroup:
        // 0775 adds writing for the group and nothing for others. The folder above the private one
        // is enough to refuse the start, since whoever can write there can replace the private
        // folder as a whole.
        QVERIFY(::chmod(QFile::encodeName(top).constData(), 0775) == 0);
        break;
    case Tamper::SluicerOpenToGroup:
        QVERIFY(::chmod(QFile::encodeName(rig.sluicer()).constData(), 0775) == 0);
        break;
    case Tamper::LauncherIsALink:
        // The launcher keeps its content and only moves; the old name becomes a link to it. The
        // refusal must therefore come from the link and not from a changed or missing file.
        QVERIFY(QFile::rename(launcher, top + QStringLiteral("/elsewhere")));
        QVERIFY(QFile::link(top + QStringLiteral("/elsewhere"), launcher));
        break;
    case Tamper::None:
        break;
    }

    CaptureController& capture = rig.controller();
    QCOMPARE(capture.helperPath(), rig.sluicer());
    QCOMPARE(capture.helperSought(), rig.binFolder() + QStringLiteral("/sluicer"));
    // The column holds a path relative to the application folder. "/bin" becomes top + "/bin",
    // while "/" alone stands for the top folder itself and must not leave a trailing slash in the
    // expected text.
    const QString step = named == QLatin1String("/") ? top : top + named;
    // What the settings' diagnostics show before any start: the route's reason.
    QCOMPARE(capture.helperRefusal(), named.isEmpty() ? QString() : CaptureTexts::helperNotAdministered(step).text());
    if (named.isEmpty()) {
        QVERIFY2(capture.start(request()), qPrintable(capture.lastError()));
        QTRY_COMPARE(capture.state(), QStringLiteral("ativo"));
        // The elevation tool is handed the launcher and not sluicer. value(0) gives an empty entry
        // when nothing was recorded, so a missing record fails the comparison instead of reading
        // past the end.
        QCOMPARE(rig.elevationRecord().value(0), QFile::encodeName(launcher));
        capture.stop();
        return;
    }
    QVERIFY(!capture.start(request()));
    QCOMPARE(capture.lastError(), CaptureTexts::helperNotAdministered(step).text());
    QCOMPARE(capture.state(), QStringLiteral("erro"));
    QVERIFY(!rig.elevationRan());
    QVERIFY(!rig.sluicerStarted());
    QVERIFY(!rig.pipeLeft());
}

// A port held by another program: the text names it, and no run file, pipe
// or sluicer follows.
void CaptureControllerTest::proxyPortTaken()
{
    CaptureRig rig(Launch::Direct);
    QTcpServer holder;
    // Listens on the loopback address for as long as the test runs, so the controller finds its
    // proxy port in use.
    QVERIFY(holder.listen(QHostAddress::LocalHost, static_cast<quint16>(rig.settings().proxyPort)));
    CaptureController& capture = rig.controller();

    // The request must include TCP: only then is a proxy port needed, and a UDP-only start would
    // not run into the holder.
    QVERIFY(!capture.start(withTcp(request())));
    QCOMPARE(capture.lastError(), CaptureTexts::proxyPortTaken(rig.settings().proxyPort).text());
    QVERIFY(capture.lastError().contains(QString::number(rig.settings().proxyPort)));
    QCOMPARE(capture.state(), QStringLiteral("erro"));
    QVERIFY(rig.runFolderEntries().isEmpty());
    QVERIFY(!rig.sluicerStarted());
}

// The two rows give each column both of its values, but in fixed pairs. What depends on TCP is
// checked on the direct start, and what depends on the launcher on a start without TCP.
void CaptureControllerTest::startsWatchesAndStops_data()
{
    QTest::addColumn<Launch>("launch");
    QTest::addColumn<bool>("tcp");

    QTest::newRow("direct, with the game's TCP") << Launch::Direct << true;
    QTest::newRow("through elevation") << Launch::Elevated << false;
}

// The whole life of one session: the command line reaches sluicer byte for
// byte, the config line arrives, READY turns it on, statistics come in,
// renewed tickets reach the pipe, and stop() leaves nothing running.
void CaptureControllerTest::startsWatchesAndStops()
{
    QFETCH(Launch, launch);
    QFETCH(bool, tcp);

    CaptureRig rig(launch);
    rig.script({ QStringLiteral("say READY"),
        QStringLiteral("stat packets=5 paths=1 qos=on server=203.0.113.9:27015 tcp_direct=1 tick=1"),
        QStringLiteral("sleep 60000") });
    // Made before the start, so that the first change of state is queued as well; the number of
    // events is compared exactly further down. It shares the rig's clock with the controller.
    DebugReporter events(nullptr, rig.clock());
    CaptureController& capture = rig.controller();
    QSignalSpy states(&capture, &CaptureController::stateChanged);
    const TunnelRequest tunnel = tcp ? withTcp(request()) : request();

    QVERIFY(capture.start(tunnel));
    QVERIFY(capture.isBusy());
    QCOMPARE(capture.state(), QStringLiteral("iniciando"));
    QCOMPARE(capture.pathCount(), 1);
    // A second start while the first is under way is refused and changes nothing. Neither this
    // call nor the one made once active may add a state change, which the count of three after
    // stop() confirms.
    QVERIFY(!capture.start(tunnel));
    QTRY_COMPARE(capture.state(), QStringLiteral("ativo"));
    QVERIFY(capture.isActive() && !capture.isBusy());
    QVERIFY(capture.lastError().isEmpty());
    QTRY_COMPARE(capture.gameServer(), QStringLiteral("203.0.113.9:27015"));
    QCOMPARE(capture.stats().value(QStringLiteral("packets")).toLongLong(), 5);
    // Values are converted by kind: packets=5 reads as a number and qos=on as a real bool, so the
    // comparison is with QVariant(true) and not with the text "on".
    QCOMPARE(capture.stats().value(QStringLiteral("qos")), QVariant(true));
    // The scripted statistics line has no tcp_relayed, so this key does not come from sluicer. It
    // is there only when the request asked for TCP.
    QCOMPARE(capture.stats().contains(QStringLiteral("tcp_relayed")), tcp);
    // One connection stays direct: worth a warning only while the proxy runs.
    QCOMPARE(capture.tcpNoteIsWarning(), tcp);
    QVERIFY(!capture.start(tunnel));

    // The command line, byte for byte, and the files and pipe it names.
    const QByteArrayList arguments = rig.sluicerArguments();
    // The pipe name and the run files are chosen inside start(), so they are read back from the
    // recorded line and put into a copy of the request. That alone would accept any value for
    // them, which is why their form and folder are checked separately below.
    TunnelRequest expected = tunnel;
    expected.pipeName = optionValue(arguments, "--pipe");
    expected.statusFile = optionValue(arguments, "--status-file");
    expected.statsFile = optionValue(arguments, "--stats-file");
    expected.parentPid = QCoreApplication::applicationPid();
    if (tcp) {
        expected.tcpProxyPort = rig.settings().proxyPort;
        expected.tcpQueryPort = rig.settings().queryPort;
    }
    // Rebuilding the whole line and comparing it at once also catches an extra, missing or
    // reordered argument, which looking up single options would not.
    QCOMPARE(arguments, utf8(helperArguments(expected)));
    QVERIFY(arguments.contains(AwkwardFolders.toUtf8()));
    QVERIFY(expected.pipeName.startsWith(QStringLiteral("\\\\.\\pipe\\quorvel-")));
    QCOMPARE(QFileInfo(expected.statusFile).path(), rig.runFolder());
    // A direct start names no statistics file and its statistics arrive in sluicer's output. An
    // elevated start has to name one.
    QCOMPARE(expected.statsFile.isEmpty(), launch == Launch::Direct);
    // What the elevation tool was given is the launcher followed by exactly the arguments sluicer
    // later received, so the launcher passes them on without changing, adding or dropping one.
    if (launch == Launch::Elevated)
        QCOMPARE(rig.elevationRecord(), QByteArrayList { rig.launcher().toUtf8() } + arguments);
    QVERIFY(rig.configLine().startsWith("{\"type\":\"config\""));
    QVERIFY(rig.configLine().contains("\"role\":\"exit\""));

    // The renewed ticket is for server 7, the exit of the running session. The write reaches the
    // other end some time later, so the check is retried.
    capture.pushRenewedTickets({ validTicket(7) });
    QTRY_VERIFY(rig.laterPipeLines().startsWith("{\"type\":\"renew\""));

    capture.stop();
    QCOMPARE(capture.state(), QStringLiteral("parado"));
    QVERIFY(!capture.isActive() && !capture.isBusy());
    QCOMPARE(capture.pathCount(), 0);
    QVERIFY(capture.stats().isEmpty());
    QVERIFY(capture.gameServer().isEmpty());
    QVERIFY(capture.tcpNote().isEmpty());
    QVERIFY(capture.tcpConnections().isEmpty());
    // The three changes are "iniciando", "ativo" and "parado". A fourth would mean that a refused
    // start or the stop itself went through another state on the way.
    QCOMPARE(states.count(), 3);
    QList<QJsonObject> stateEvents = eventsOf(events, QStringLiteral("tunnel.state"));
    QCOMPARE(stateEvents.size(), 3);
    QCOMPARE(stateEvents.last()[QStringLiteral("state")].toString(), QStringLiteral("parado"));
    const QList<QJsonObject> statEvents = eventsOf(events, QStringLiteral("tunnel.stat"));
    // The script writes one statistics line, so one event is expected. On the elevated path the
    // statistics are polled from a file, and reading the same content again must not report it
    // twice.
    QCOMPARE(statEvents.size(), 1);
    QCOMPARE(statEvents.first()[QStringLiteral("packets")].toInteger(), 5);
    QVERIFY(eventsOf(events, QStringLiteral("tunnel.error")).isEmpty());
    QTRY_VERIFY(rig.sluicerGone());
    // The log tells how sluicer ended. A direct start is ended by SIGTERM, while one started
    // through elevation logs a stop instead of a signal.
    QVERIFY(rig.sluicerLogged(launch == Launch::Direct ? QStringLiteral("end term") : QStringLiteral("end stop")));
    QVERIFY(!rig.pipeLeft());
    QTRY_VERIFY(rig.proxyPortFree());
    // The finished run leaves no run file behind.
    QVERIFY(rig.runFiles(QStringLiteral(".status")).isEmpty());
    QVERIFY(rig.runFiles(QStringLiteral(".stats")).isEmpty());
}

void CaptureControllerTest::keepsUsableEntries_data()
{
    QTest::addColumn<int>("maxPaths");
    QTest::addColumn<QList<TunnelPath>>("entries");
    QTest::addColumn<QList<int>>("kept");

    // Entries 1, 4 and 5 are usable. Entry 2 has an expired ticket and entry 3 has a name where an
    // address is needed; both are passed over without failing the start.
    const QList<TunnelPath> four { path(1, QStringLiteral("127.0.0.2"), validTicket(1)),
        path(2, QStringLiteral("127.0.0.3"), expiredTicket(2)), path(3, QStringLiteral("relay.example"), validTicket(3)),
        path(4, QStringLiteral("127.0.0.5"), validTicket(4)), path(5, QStringLiteral("127.0.0.6"), validTicket(5)) };
    QTest::newRow("no allowance keeps none") << 0 << four << QList<int> {};
    QTest::newRow("one") << 1 << four << QList<int> { 1 };
    // The allowance of 5 would cover every entry, yet only 1 and 4 are kept. Usable ones are taken
    // in the order given until there are two, so 5 is left out although nothing is wrong with it.
    QTest::newRow("at most two, skipping unusable ones") << 5 << four << QList<int> { 1, 4 };
}

void CaptureControllerTest::keepsUsableEntries()
{
    QFETCH(int, maxPaths);
    QFETCH(QList<TunnelPath>, entries);
    QFETCH(QList<int>, kept);

    CaptureRig rig(Launch::Direct);
    CaptureController& capture = rig.controller();
    TunnelRequest tunnel = request();
    tunnel.maxPaths = maxPaths;
    tunnel.entries = entries;
    QVERIFY(capture.start(tunnel));
    // The exit counts as a path of its own and does not use up the allowance: maxPaths 1 gives a
    // pathCount of 2, and maxPaths 0 still starts with the exit alone.
    QCOMPARE(capture.pathCount(), 1 + kept.size());
    QTRY_COMPARE(capture.state(), QStringLiteral("ativo"));
    const QByteArray config = rig.configLine();
    QCOMPARE(config.count("\"role\":\"entry\""), kept.size());
    for (const int serverId : kept)
        QVERIFY2(config.contains("\"serverId\":" + QByteArray::number(serverId) + ","), config.constData());
    for (const TunnelPath& entry : entries) {
        if (!kept.contains(entry.serverId))
            QVERIFY(!config.contains("\"serverId\":" + QByteArray::number(entry.serverId) + ","));
    }
}

// In these rows a readyMs of 0 leaves the rig's own waiting time alone, and wasActive says whether
// the session gets to "ativo" before it fails. The text column is the full error line expected.
void CaptureControllerTest::failures_data()
{
    QTest::addColumn<Launch>("launch");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("elevationExit");
    QTest::addColumn<int>("readyMs");
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("wasActive");
    QTest::addColumn<QString>("text");

    const QStringList silent { QStringLiteral("sleep 60000") };
    const QStringList readyThenSilent { QStringLiteral("say READY"), QStringLiteral("stat tick=1"),
        QStringLiteral("sleep 60000") };
    // Milliseconds. Used in the rows where nothing but the timeout can end the start, so that they
    // do not sit out the normal wait.
    const int shortReady = 400;

    // Direct start.
    QTest::newRow("direct: no READY in time")
        << Launch::Direct << silent << 0 << shortReady << Step::None << false << CaptureTexts::readyTimedOut().text();
    QTest::newRow("direct: sluicer cannot run")
        << Launch::Direct << silent << 0 << 0 << Step::Unrunnable << false << CaptureTexts::cannotRunHelper().text();
    QTest::newRow("direct: exits while starting") << Launch::Direct << QStringList { QStringLiteral("exit 3") } << 0
                                                  << 0 << Step::None << false << CaptureTexts::exitedWhileStarting(3).text();
    // On a direct start the exit code decides the text, even if an error word came first. The rows
    // for a start through elevation expect the opposite: there the word in the status file
    // decides.
    QTest::newRow("direct: error word, then exit")
        << Launch::Direct << QStringList { QStringLiteral("say ERR_RELAY_UNREACHABLE"), QStringLiteral("exit 3") } << 0
        << 0 << Step::None << false << CaptureTexts::exitedWhileStarting(3).text();
    // The pause after READY gives the test time to see "ativo" before sluicer exits. Without it
    // the state could pass by between two polls.
    QTest::newRow("direct: exits while active")
        << Launch::Direct
        << QStringList { QStringLiteral("say READY"), QStringLiteral("sleep 300"), QStringLiteral("exit 4") } << 0 << 0
        << Step::None << true << CaptureTexts::exitedWhileActive(4).text();
    QTest::newRow("direct: pipe refused") << Launch::Direct << silent << 0 << 0 << Step::Impostor << false
                                          << CaptureTexts::configNotReceived().text();
    // The pipe is closed before READY is said, so the session still becomes active. The break
    // shows only when renewed tickets are written, which is what PushRenew does.
    QTest::newRow("direct: pipe broke while active")
        << Launch::Direct
        << QStringList { QStringLiteral("close-pipe"), QStringLiteral("say READY"), QStringLiteral("sleep 60000") }
        << 0 << 0 << Step::PushRenew << true << CaptureTexts::tunnelEnded().text();

    // Through elevation.
    QTest::newRow("elevated: no READY in time")
        << Launch::Elevated << silent << 0 << shortReady << Step::None << false << CaptureTexts::readyTimedOut().text();
    QTest::newRow("elevated: prompt dismissed (126)")
        << Launch::Elevated << silent << 126 << 0 << Step::None << false << CaptureTexts::elevationRefused().text();
    // pkexec's other refusals say which they are (elevationRefusals); a 127
    // without a word tells nothing more than that the tool ran nothing.
    QTest::newRow("elevated: the tool's 127 without a word")
        << Launch::Elevated << silent << 127 << 0 << Step::None << false << CaptureTexts::cannotRunHelper().text();
    QTest::newRow("elevated: tool failed (1)")
        << Launch::Elevated << silent << 1 << 0 << Step::None << false << CaptureTexts::cannotRunHelper().text();
    QTest::newRow("elevated: sluicer cannot run")
        << Launch::Elevated << silent << 0 << 0 << Step::Unrunnable << false << CaptureTexts::cannotRunHelper().text();
    // The script goes on sleeping after the error word, so no exit follows that could explain the
    // failure. The word alone has to end the start.
    QTest::newRow("elevated: error word after the launcher's 0")
        << Launch::Elevated << QStringList { QStringLiteral("say ERR_TICKET_EXPIRED"), QStringLiteral("sleep 60000") }
        << 0 << 0 << Step::None << false << helperErrorText(QStringLiteral("ERR_TICKET_EXPIRED")).text();
    // Only the first word goes into the text: "ERR_ARGS --bad" is shown as ERR_ARGS, without the
    // rest of the line.
    QTest::newRow("elevated: unknown error word")
        << Launch::Elevated << QStringList { QStringLiteral("say ERR_ARGS --bad"), QStringLiteral("sleep 60000") } << 0
        << 0 << Step::None << false << QString::fromUtf8("Falha ao iniciar o túnel (ERR_ARGS).");
    // Such content is neither READY nor an error word and must count as no answer yet. The start
    // then ends by its timeout, which is why this row shortens the wait.
    QTest::newRow("elevated: status file of junk")
        << Launch::Elevated << QStringList { QStringLiteral("status-hex 00ff41fe0a"), QStringLiteral("sleep 60000") }
        << 0 << shortReady << Step::None << false << CaptureTexts::readyTimedOut().text();
    // The leading efbbbf is the UTF-8 byte-order mark. It must be skipped, so that the word behind
    // it is recognised as if the file began there.
    QTest::newRow("elevated: error word behind a byte-order mark")
        << Launch::Elevated
        << QStringList { QStringLiteral("status-hex efbbbf4552525f5449434b45545f45585049524544"), QStringLiteral("sleep 60000") } << 0 << 0
        << Step::None << false << helperErrorText(QStringLiteral("ERR_TICKET_EXPIRED")).text();
    QTest::newRow("elevated: pipe refused") << Launch::Elevated << silent << 0 << 0 << Step::Impostor << false
                                            << CaptureTexts::configNotReceived().text();
    QTest::newRow("elevated: pipe broke while active")
        << Launch::Elevated
        << QStringList { QStringLiteral("close-pipe"), QStringLiteral("say READY"), QStringLiteral("ticks 200") } << 0
        << 0 << Step::PushRenew << true << CaptureTexts::tunnelEnded().text();
    // READY_UDP_ONLY turns the session on just as READY does. The pause before the error word
    // leaves time to see "ativo" and to read the first statistics.
    QTest::newRow("elevated: error word while active")
        << Launch::Elevated
        << QStringList { QStringLiteral("say READY_UDP_ONLY"), QStringLiteral("stat tick=1"),
               QStringLiteral("sleep 1200"), QStringLiteral("say ERR_CRASH"), QStringLiteral("sleep 60000") }
        << 0 << 0 << Step::None << true << helperErrorText(QStringLiteral("ERR_CRASH")).text();
    QTest::newRow("elevated: STOPPED while active")
        << Launch::Elevated
        << QStringList { QStringLiteral("say READY"), QStringLiteral("stat tick=1"), QStringLiteral("sleep 1200"),
               QStringLiteral("say STOPPED"), QStringLiteral("sleep 60000") }
        << 0 << 0 << Step::None << true << HelperWatch::endedText().text();
    QTest::newRow("elevated: statistics fall silent")
        << Launch::Elevated << readyThenSilent << 0 << 0 << Step::AdvanceClock << true << HelperWatch::stalledText().text();
    // A statistics file that is too large is not read and does not count as a sign of life. The
    // watch therefore runs into its stall limit as if nothing had been written.
    QTest::newRow("elevated: oversized stats file is no news")
        << Launch::Elevated
        << QStringList { QStringLiteral("say READY"), QStringLiteral("stats-big 70000"), QStringLiteral("sleep 60000") }
        << 0 << 0 << Step::AdvanceClock << true << HelperWatch::stalledText().text();
}

// Every way a start or a session fails, on both launch paths: the text,
// "erro", and after stop() nothing left running.
void CaptureControllerTest::failures()
{
    QFETCH(Launch, launch);
    QFETCH(QStringList, script);
    QFETCH(int, elevationExit);
    QFETCH(int, readyMs);
    QFETCH(Step, step);
    QFETCH(bool, wasActive);
    QFETCH(QString, text);

    // Both waiting times are set to the same value, so a row need not know which of them its
    // launch path uses.
    CaptureRig rig(launch, [readyMs](CaptureSettings& settings) {
        if (readyMs > 0)
            settings.directReadyMs = settings.elevatedReadyMs = readyMs;
    });
    rig.setElevationExit(elevationExit);
    rig.script(script);
    if (step == Step::Unrunnable)
        rig.makeSluicerUnrunnable();
    if (step == Step::Impostor)
        rig.planImpostor();
    DebugReporter events(nullptr, rig.clock());
    CaptureController& capture = rig.controller();

    QVERIFY(capture.start(request()));
    if (wasActive) {
        QTRY_COMPARE(capture.state(), QStringLiteral("ativo"));
        if (step == Step::PushRenew) {
            // The script closes the pipe before it says READY, so once that line is in the log the
            // pipe is known to be closed. Renewing earlier could still write successfully and the
            // expected failure would not come.
            QTRY_VERIFY(rig.sluicerLogged(QStringLiteral("say READY")));
            capture.pushRenewedTickets({ validTicket(7) });
        }
        if (step == Step::AdvanceClock) {
            // The silence counts from the watch's last news: a statistics
            // line the script writes is taken, a second after READY, before
            // the clock moves on.
            const bool writesStats = std::any_of(script.cbegin(), script.cend(),
                [](const QString& command) { return command.startsWith(QLatin1String("stat ")); });
            if (writesStats)
                QTRY_VERIFY(!capture.stats().isEmpty());
            // Moves the rig's clock one second past the stall limit, so the silence is over the
            // limit at the next look without the test waiting for real.
            rig.clock().advanceMs(HelperWatch::StallMs + 1000);
        }
    }
    // Longer than the default five seconds of QTRY, as some rows first sleep in the script or wait
    // for a poll after the session became active.
    QTRY_COMPARE_WITH_TIMEOUT(capture.state(), QStringLiteral("erro"), 8000);
    QCOMPARE(capture.lastError(), text);
    const QList<QJsonObject> errorEvents = eventsOf(events, QStringLiteral("tunnel.error"));
    // One failure may show in several ways, for instance a broken pipe and a process that ends. It
    // still has to be reported exactly once, with the same text as lastError().
    QCOMPARE(errorEvents.size(), 1);
    QCOMPARE(errorEvents.first()[QStringLiteral("error")].toString(), text);
    QVERIFY(!capture.isActive() && !capture.isBusy());
    QCOMPARE(capture.pathCount(), 0);
    QVERIFY(capture.stats().isEmpty());
    QVERIFY(!rig.pipeLeft());
    QTRY_VERIFY(rig.proxyPortFree());
    // A failed run is a finished one: its files go at once.
    QVERIFY(rig.runFiles(QStringLiteral(".status")).isEmpty());
    QVERIFY(rig.runFiles(QStringLiteral(".stats")).isEmpty());

    // stop() after a failure takes the state from "erro" to "parado" but keeps the error text, so
    // the reason can still be read.
    capture.stop();
    QCOMPARE(capture.state(), QStringLiteral("parado"));
    QCOMPARE(capture.lastError(), text);
    // There is no process to wait for when sluicer never ran, as in the rows where the elevation
    // tool refused or failed.
    if (rig.sluicerPid() > 0)
        QTRY_VERIFY(rig.sluicerGone());
    if (step == Step::Impostor)
        QTRY_VERIFY(rig.impostorEnded());
    QVERIFY(rig.runFiles(QStringLiteral(".status")).isEmpty());
    QVERIFY(rig.runFiles(QStringLiteral(".stats")).isEmpty());
}

// The exit code 127 stands for several refusals, so the words printed with it choose the text.
// Only the two rows about a missing agent also change what adminPrompt() says; the others leave it
// at "available".
void CaptureControllerTest::elevationRefusals_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("adminPrompt");

    const auto pkexec = [](const char* words) { return QString::fromLatin1(words); };
    QTest::newRow("wrong password") << 127 << pkexec(PkexecWords::NotAuthorised)
                                    << CaptureTexts::elevationNotAccepted().text() << QStringLiteral("available");
    QTest::newRow("no agent, no terminal for its own")
        << 127 << pkexec(PkexecWords::NoAgentNoTerminal) << CaptureTexts::noElevationPrompt().text()
        << QStringLiteral("noAgent");
    QTest::newRow("no agent found") << 127 << pkexec(PkexecWords::NoAgentFound)
                                    << CaptureTexts::noElevationPrompt().text() << QStringLiteral("noAgent");
    QTest::newRow("polkit does not answer")
        << 127 << pkexec(PkexecWords::NoAuthority)
        << CaptureTexts::elevationFailed(pkexec(PkexecWords::NoAuthorityReason)).text() << QStringLiteral("available");
    QTest::newRow("no system bus") << 127 << pkexec(PkexecWords::NoBus)
                                   << CaptureTexts::elevationFailed(pkexec(PkexecWords::NoBusReason)).text()
                                   << QStringLiteral("available");
    QTest::newRow("prompt dismissed") << 126 << pkexec(PkexecWords::Dismissed)
                                      << CaptureTexts::elevationRefused().text() << QStringLiteral("available");
    // The launcher's own failure is no refusal of the tool's, whatever it says.
    QTest::newRow("the launcher refused its arguments")
        << 2 << QStringLiteral("sluicer-launch: argument 1 refused (Not authorized)\n")
        << CaptureTexts::cannotRunHelper().text() << QStringLiteral("available");
}

// What pkexec says when it runs nothing decides the text, and a missing
// agent shows in the diagnostics' line from then on. The check itself sees
// a prompt as possible (tool, bus, polkit and session answer).
void CaptureControllerTest::elevationRefusals()
{
    QFETCH(int, code);
    QFETCH(QString, words);
    QFETCH(QString, text);
    QFETCH(QString, adminPrompt);

    // Points the check of the prompt at the private bus, where polkit and logind are answered for.
    // On the machine's own bus the result would depend on who runs the test.
    CaptureRig rig(Launch::Elevated,
                   [this](CaptureSettings& settings) { settings.adminPromptBus = m_promptBus.address(); });
    rig.setElevationExit(code, words.toUtf8());
    CaptureController& capture = rig.controller();
    // The check answers in its own time. Waiting for it here makes sure that a different value
    // after the start comes from the refusal and not from a check that had not finished.
    QTRY_COMPARE(capture.adminPrompt(), QStringLiteral("available"));
    QVERIFY(capture.start(request()));
    QTRY_COMPARE(capture.state(), QStringLiteral("erro"));
    QCOMPARE(capture.lastError(), text);
    QCOMPARE(capture.adminPrompt(), adminPrompt);
    QVERIFY(!capture.isBusy() && !capture.isActive());
    QVERIFY(rig.runFiles(QStringLiteral(".status")).isEmpty());
}

// Once a start went through a prompt, the agent evidently answered: the
// diagnostics' line forgets what the start before said.
void CaptureControllerTest::aStartThatShowsAPromptForgetsTheMissingAgent()
{
    CaptureRig rig(Launch::Elevated,
                   [this](CaptureSettings& settings) { settings.adminPromptBus = m_promptBus.address(); });
    rig.setElevationExit(127, PkexecWords::NoAgentNoTerminal);
    CaptureController& capture = rig.controller();
    // start() returns true although the tool will refuse: it reports only that the launch is under
    // way, and the refusal arrives later through the state.
    QVERIFY(capture.start(request()));
    QTRY_COMPARE(capture.adminPrompt(), QStringLiteral("noAgent"));
    // "Check again" asks nothing that would tell otherwise.
    capture.recheck();
    // A recheck that wrongly reset the line would do so only when its answer comes in. Comparing
    // at once would pass whatever the answer did.
    QTest::qWait(200);
    QCOMPARE(capture.adminPrompt(), QStringLiteral("noAgent"));

    rig.setElevationExit(0);
    // Created after the first refusal, so it counts only the change back from "noAgent" to
    // "available".
    QSignalSpy changed(&capture, &CaptureController::adminPromptChanged);
    QVERIFY(capture.start(request()));
    QTRY_COMPARE(capture.state(), QStringLiteral("ativo"));
    QCOMPARE(capture.adminPrompt(), QStringLiteral("available"));
    QVERIFY(changed.count() >= 1);
    capture.stop();
}

void CaptureControllerTest::lateReadyLeavesError_data()
{
    QTest::addColumn<Launch>("launch");
    QTest::newRow("direct") << Launch::Direct;
    QTest::newRow("through elevation") << Launch::Elevated;
}

// sluicer comes up after the start gave up on it: its READY must not turn a
// failed start on.
void CaptureControllerTest::lateReadyLeavesError()
{
    QFETCH(Launch, launch);

    // sluicer must have taken its configuration before the start gives up
    // (else it ends on its own), which a loaded machine may take a second or
    // more to get to; READY comes well after that.
    CaptureRig rig(launch, [](CaptureSettings& settings) { settings.directReadyMs = settings.elevatedReadyMs = 2000; });
    // The start gives up at 2000 ms, while READY comes after a sleep of 2600. "ignore-end" keeps
    // sluicer alive after the controller has given up, and the later sleep of 1500 keeps it
    // running through the 800 ms in which the test watches for a wrong change.
    rig.script({ QStringLiteral("ignore-end"), QStringLiteral("sleep 2600"), QStringLiteral("say READY"),
        QStringLiteral("stat packets=9 tick=1"), QStringLiteral("sleep 1500"), QStringLiteral("exit 0") });
    CaptureController& capture = rig.controller();
    QSignalSpy active(&capture, &CaptureController::activeChanged);

    QVERIFY(capture.start(request()));
    QTRY_COMPARE(capture.state(), QStringLiteral("erro"));
    QCOMPARE(capture.lastError(), CaptureTexts::readyTimedOut().text());
    QTRY_VERIFY_WITH_TIMEOUT(rig.sluicerLogged(QStringLiteral("say READY")), 10000);
    // Long enough for the output to be read and for a status poll or two.
    QTest::qWait(800);
    QCOMPARE(capture.state(), QStringLiteral("erro"));
    QVERIFY(!capture.isActive());
    // Counts the signal as well as asking the state, so that a session which was on for a moment
    // between two looks would still fail the test.
    QCOMPARE(active.count(), 0);
    QVERIFY(capture.stats().isEmpty());

    capture.stop();
    QTRY_VERIFY(rig.sluicerGone());
}

// SIGTERM first; a sluicer that ignores it is killed once the wait is over,
// and stop() does not return before it has ended. The window is held no
// longer than the stop's whole wait, the kill's included.
void CaptureControllerTest::stopEndsSluicerThatIgnoresTerm()
{
    CaptureRig rig(Launch::Direct);
    // Both ignore commands come before READY, so they are in force by the time the state is
    // "ativo" and stop() may be called.
    rig.script({ QStringLiteral("ignore-term"), QStringLiteral("ignore-end"), QStringLiteral("say READY"),
        QStringLiteral("sleep 60000") });
    CaptureController& capture = rig.controller();
    QVERIFY(capture.start(request()));
    QTRY_COMPARE(capture.state(), QStringLiteral("ativo"));
    const qint64 pid = rig.sluicerPid();
    QVERIFY(CaptureRig::isAlive(pid));

    QElapsedTimer held;
    held.start();
    capture.stop();
    QVERIFY2(held.elapsed() <= CaptureController::StopWaitMs, qPrintable(QString::number(held.elapsed())));
    // Asked once and without retrying, directly after stop() has returned. This is what shows that
    // stop() itself waits for the process to end.
    QVERIFY(!CaptureRig::isAlive(pid));
    // Without this line in the log sluicer did not end on SIGTERM, so it was the kill that ended
    // it.
    QVERIFY(!rig.sluicerLogged(QStringLiteral("end term")));
    QCOMPARE(capture.state(), QStringLiteral("parado"));
}

// A line over the limit is dropped whole; the lines after it still count.
void CaptureControllerTest::overlongOutputLineDropped()
{
    CaptureRig rig(Launch::Direct);
    // Each overlong line comes before one that must be understood. READY shows that the first was
    // dropped without spoiling what follows, and packets=42 shows the same for the second, while
    // the session is active.
    rig.script({ QStringLiteral("long 70000"), QStringLiteral("say READY"), QStringLiteral("long 65537"),
        QStringLiteral("stat packets=42"), QStringLiteral("sleep 60000") });
    CaptureController& capture = rig.controller();
    QVERIFY(capture.start(request()));
    QTRY_COMPARE(capture.stats().value(QStringLiteral("packets")).toLongLong(), 42);
    QCOMPARE(capture.state(), QStringLiteral("ativo"));
    capture.stop();
}

void CaptureControllerTest::quittingLaunchesNothing_data()
{
    QTest::addColumn<Launch>("launch");
    QTest::newRow("direct") << Launch::Direct;
    QTest::newRow("through elevation") << Launch::Elevated;
}

// Unlike the other refusals this one is silent: start() returns false, the state stays "parado"
// and no change is signalled, so no error appears while the program is closing.
void CaptureControllerTest::quittingLaunchesNothing()
{
    QFETCH(Launch, launch);

    CaptureRig rig(launch);
    CaptureController& capture = rig.controller();
    capture.setQuittingCheck([] { return true; });
    QSignalSpy states(&capture, &CaptureController::stateChanged);

    QVERIFY(!capture.start(request()));
    // Gives a launch that was merely put off time to show itself before the checks below.
    QTest::qWait(200);
    QCOMPARE(capture.state(), QStringLiteral("parado"));
    QCOMPARE(states.count(), 0);
    QVERIFY(!rig.elevationRan());
    QVERIFY(!rig.sluicerStarted());
    QVERIFY(rig.runFolderEntries().isEmpty());
}

// A data home the user reaches through a link of their own: sluicer, which
// follows no link, is handed the run files' paths without it.
void CaptureControllerTest::runFilesAreNamedWithoutLinks()
{
    // Declared before the rig, so it is destroyed after it and the link exists for as long as the
    // controller may use the path.
    QTemporaryDir links;
    const QString linkedHome = links.filePath(QStringLiteral("home"));
    CaptureRig rig(Launch::Direct, [&](CaptureSettings& settings) {
        // The run folder lies four levels below the home, as .local/share/Quorvel/run, so four
        // steps up give the home itself. cleanPath works this out on the text alone:
        // /tmp/h/.local/share/Quorvel/run becomes /tmp/h. A failing QVERIFY here leaves only the
        // lambda, not the test.
        QVERIFY(QFile::link(QDir::cleanPath(settings.runFolder + QStringLiteral("/../../../..")), linkedHome));
        settings.runFolder = linkedHome + QStringLiteral("/.local/share/Quorvel/run");
    });
    CaptureController& capture = rig.controller();
    QVERIFY(capture.start(request()));
    QTRY_COMPARE(capture.state(), QStringLiteral("ativo"));
    const QString statusFile = optionValue(rig.sluicerArguments(), "--status-file");
    // The controller was given the path through the link, and the command line must name the real
    // folder instead.
    QCOMPARE(QFileInfo(statusFile).path(), rig.runFolder());
    capture.stop();
}

// Run files older than a day go when the controller is made; newer ones and
// other names stay.
void CaptureControllerTest::purgesOldRunFiles()
{
    CaptureRig rig(Launch::Direct);
    const QDir folder(rig.runFolder());
    const QStringList names { QStringLiteral("quorvel-helper-1.status"), QStringLiteral("quorvel-helper-1.stats"),
        QStringLiteral("quorvel-helper-2.status"), QStringLiteral("notes-old.txt") };
    for (const QString& name : names)
        CaptureRig::write(folder.filePath(name), "x");
    const time_t twoDaysAgo = ::time(nullptr) - 2 * 24 * 60 * 60;
    const utimbuf old { twoDaysAgo, twoDaysAgo };
    // The file at index 2 is skipped and keeps the time of its writing, so it is too new to go.
    // The notes file is made just as old as the two that go and stays because of its name alone.
    for (const QString& name : { names.at(0), names.at(1), names.at(3) })
        QVERIFY(::utime(QFile::encodeName(folder.filePath(name)).constData(), &old) == 0);

    // Asking for the controller creates it, and that is when the old files are removed. The files
    // above therefore have to be written and dated first.
    rig.controller();
    QCOMPARE(rig.runFolderEntries(), (QStringList { QStringLiteral("notes-old.txt"),
                                         QStringLiteral("quorvel-helper-2.status") }));
}

// Nothing to stop: "parado", and an earlier session's files are left alone.
void CaptureControllerTest::stopWithNothingRunning()
{
    CaptureRig rig(Launch::Elevated);
    const QString status = QDir(rig.runFolder()).filePath(QStringLiteral("quorvel-helper-1.status"));
    const QString stats = QDir(rig.runFolder()).filePath(QStringLiteral("quorvel-helper-1.stats"));
    // A READY left by an earlier session. A controller that has started nothing must not take it
    // for its own, nor remove it when it is stopped.
    CaptureRig::write(status, "READY");
    CaptureRig::write(stats, "STAT tick=1\n");
    CaptureController& capture = rig.controller();
    QSignalSpy states(&capture, &CaptureController::stateChanged);

    capture.stop();
    QCOMPARE(capture.state(), QStringLiteral("parado"));
    QCOMPARE(states.count(), 0);
    QCOMPARE(CaptureRig::read(status), QByteArray("READY"));
    QCOMPARE(CaptureRig::read(stats), QByteArray("STAT tick=1\n"));
}

// Root starts sluicer itself and needs no prompt; otherwise the check's
// answer is the controller's.
void CaptureControllerTest::adminPromptAskedOnlyWithoutRights()
{
    CaptureRig direct(Launch::Direct);
    // Compared at once, without waiting: a controller that has the rights itself knows the answer
    // without asking any bus.
    QCOMPARE(direct.controller().adminPrompt(), QStringLiteral("elevated"));

    QTemporaryDir nowhere;
    CaptureRig prompted(Launch::Elevated, [&nowhere](CaptureSettings& settings) {
        // A socket path in an empty folder, so there is nothing to connect to. The check must then
        // report "noBus", which shows that its result, and not a default, reaches adminPrompt().
        settings.adminPromptBus = QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("bus"));
    });
    CaptureController& capture = prompted.controller();
    QSignalSpy changed(&capture, &CaptureController::adminPromptChanged);
    QTRY_COMPARE(capture.adminPrompt(), QStringLiteral("noBus"));
    QVERIFY(changed.count() >= 1);
}

// Runs the tests with a QCoreApplication, which gives the event loop that the spies, timers and
// processes need without requiring a display. The moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CaptureControllerTest)
#include "tst_capturecontroller.moc"
