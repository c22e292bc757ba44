/*
 * Runs a capture session by starting sluicer, following it until it is ready, and cleaning up when
 * it ends or fails. start() checks the request, brings up the TCP proxy, run files and pipe, then
 * launches sluicer either directly as a child process or through the elevation tool. A direct run
 * reports through its output and exit, an elevated one through its status and stats files; both
 * meet in finishStart(), which settles the start. m_busy and m_active say which phase a late event
 * falls in, and m_generation drops answers from an earlier elevation prompt. All of it hangs on
 * the object's signals and timers, so the order of the state changes matters.
 */
#include "sluicer/CaptureController.h"

#include "common/Ipv4Text.h"
#include "sluicer/AdminPromptCheck.h"
#include "sluicer/AccountRunFolder.h"
#include "sluicer/CaptureTexts.h"
#include "sluicer/HelperArguments.h"
#include "sluicer/HelperMessages.h"
#include "sluicer/HelperOutputLines.h"
#include "sluicer/HelperRunFiles.h"
#include "sluicer/HelperRunWatch.h"
#include "sluicer/HelperTexts.h"
#include "sluicer/LaunchCommand.h"
#include "sluicer/RunFile.h"
#include "sluicer/SluicerLocator.h"
#include "sluicer/StatLineMerge.h"
#include "sluicer/WatchTimer.h"
#include "tcpproxy/GameTcpProxy.h"

#include "service/DebugReporter.h"
#include "service/KeyValueLine.h"

#include "base/AdministeredFile.h"
#include "desktop/ElevationRefusal.h"
#include "elevated/CaptureLayers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace {

const QString Stopped = QStringLiteral("parado");
const QString Starting = QStringLiteral("iniciando");
const QString Running = QStringLiteral("ativo");
const QString Failed = QStringLiteral("erro");

constexpr QLatin1String ReadyWord("READY");
// The trailing space is part of the match, so a line beginning "STATUS" is not taken for
// statistics. applyStatLine() also cuts by this length: "STAT a=1" leaves "a=1" for the key and
// value parser.
constexpr QLatin1String StatPrefix("STAT ");
constexpr QByteArrayView StartingWord("STARTING");
constexpr int MaxEntryPaths = 2;
constexpr std::chrono::milliseconds StatEventInterval{5000};

// Turns the elevation tool's refusal into the message shown to the user. No recognised refusal
// gives the general "cannot run" text; a refusal of kind Failed leaves the switch and quotes the
// tool's own reason when there is one.
TranslatableText elevationFailureText(const std::optional<platform::ElevationRefusal>& refusal)
{
    if (!refusal)
        return CaptureTexts::cannotRunHelper();
    switch (refusal->kind) {
    case platform::ElevationRefusal::Kind::Dismissed:
        return CaptureTexts::elevationRefused();
    case platform::ElevationRefusal::Kind::NotAuthorised:
        return CaptureTexts::elevationNotAccepted();
    case platform::ElevationRefusal::Kind::NoAgent:
        return CaptureTexts::noElevationPrompt();
    case platform::ElevationRefusal::Kind::Failed:
        break;
    }
    return refusal->reason.empty() ? CaptureTexts::cannotRunHelper()
                                   : CaptureTexts::elevationFailed(QString::fromStdString(refusal->reason));
}

bool isUsablePath(const TunnelPath& path)
{
    // The host must be a dotted IPv4 address; a host name is refused here, because this check does
    // no lookup.
    return isPathValid(path) && isDottedIPv4(path.host);
}

} // namespace

CaptureController::CaptureController(CaptureSettings settings, const AppClock& clock, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_proxy(new GameTcpProxy(this))
    , m_pipe(new HelperPipe(this))
    , m_output(std::make_unique<HelperOutputLines>())
{
    if (m_settings.applicationFolder.isEmpty())
        m_settings.applicationFolder = QCoreApplication::applicationDirPath();
    m_pipe->setRunFolder(m_settings.runFolder);
    // The first word of the elevation command is the tool to look for; value(0) gives an empty
    // string when the command list is empty. The check has to exist before recheck() below, which
    // may start it.
    m_adminPrompt = new AdminPromptCheck({m_settings.elevationCommand.value(0), m_settings.adminPromptBus}, this);
    connect(m_adminPrompt, &AdminPromptCheck::stateChanged, this, &CaptureController::adminPromptChanged);
    // adminPrompt() answers from m_elevated first, so a change of elevation changes its answer
    // too.
    connect(this, &CaptureController::elevatedChanged, this, &CaptureController::adminPromptChanged);
    connect(m_pipe, &HelperPipe::broken, this, &CaptureController::onPipeBroken);
    recheck();
    if (const std::optional<platform::RunFolder> folder = openAccountRunFolder(m_settings.runFolder))
        HelperRunFiles::purge(*folder, QDateTime::currentMSecsSinceEpoch());
    createWatchers(clock);
    m_elevated = isElevatedNow();
    emit elevatedChanged();
}

// Nobody listens any more: the sluicer of a session still on is asked to end
// as stop() would, without a word to the properties.
CaptureController::~CaptureController()
{
    // Moving the generation on makes a prompt answered during teardown count for nothing. The STOP
    // request must be written while m_statusPath still names the run's file.
    ++m_generation;
    m_readyTimer->stop();
    endHelperProcess();
    if (m_active || m_busy)
        requestStop();
    m_runWatch->stop();
    retireElevation();
    m_pipe->close();
    m_proxy->stop();
}

void CaptureController::createWatchers(const AppClock& clock)
{
    m_readyTimer = new QTimer(this);
    m_readyTimer->setSingleShot(true);
    connect(m_readyTimer, &QTimer::timeout, this, &CaptureController::onReadyTimeout);

    m_runWatch = new HelperRunWatch(clock, new WatchTimer, this);
    connect(m_runWatch, &HelperRunWatch::ready, this, &CaptureController::onReady);
    // Statistics seen before the session is active are dropped here, unlike those of a direct run,
    // which onOutputLine() also accepts while starting.
    connect(m_runWatch, &HelperRunWatch::statLine, this, [this](const QString& line) {
        if (m_active)
            applyStatLine(line);
    });
    connect(m_runWatch, &HelperRunWatch::failed, this, &CaptureController::onWatchFailed);
    // The watch and m_readyTimer can both report a timeout. Whichever comes first clears m_busy,
    // and onReadyTimeout() then ignores the other.
    connect(m_runWatch, &HelperRunWatch::readyTimedOut, this, &CaptureController::onReadyTimeout);
}

// Works out afresh where sluicer is, whether its files may be run as root, and whether the capture
// layer is there. start() calls it each time, so a program installed, moved or changed since the
// last look is judged as it stands now.
void CaptureController::recheck()
{
    if (m_settings.administeredFolder.isEmpty()) {
        m_helperSought = QDir::cleanPath(sluicerPlace(m_settings.applicationFolder));
        m_helperPath = locateSluicer(m_settings.applicationFolder);
    } else {
        m_helperSought = QDir::cleanPath(m_settings.administeredFolder + QStringLiteral("/sluicer"));
        // As installed, not resolved: a link there is for the trust check to refuse.
        m_helperPath = QFileInfo(m_helperSought).isFile() ? m_helperSought : QString();
    }
    // Both answers are reset before the checks, so a sluicer that has gone missing keeps no
    // refusal or driver state from an earlier look.
    m_helperRefusal = {};
    m_driverAvailable = false;
    if (!m_helperPath.isEmpty()) {
        if (const QString step = untrustedHelperStep(); !step.isEmpty())
            m_helperRefusal = CaptureTexts::helperNotAdministered(step);
        // A function given in the settings takes the place of the real driver check.
        m_driverAvailable = m_settings.isDriverAvailable ? m_settings.isDriverAvailable()
                                                         : platform::divertLayerCheck().present;
    }
    emit helperChanged();
    if (!isElevatedNow())
        m_adminPrompt->start();
}

QString CaptureController::adminPrompt() const
{
    // Already running as root needs no prompt, so the check's result is not consulted at all.
    if (m_elevated)
        return QStringLiteral("elevated");
    const QString checked = m_adminPrompt->state();
    // A missing tool, bus, authority or session says more than the last start.
    if (m_agentMissing && (checked == AdminPromptCheck::Available || checked == AdminPromptCheck::Checking))
        return AdminPromptCheck::NoAgent;
    return checked;
}

void CaptureController::setAgentMissing(bool missing)
{
    if (m_agentMissing == missing)
        return;
    m_agentMissing = missing;
    emit adminPromptChanged();
}

// Signals the stored messages again, so that readers fetch them in the new language. The TCP note
// is rebuilt from the current counts instead, and signals only if its text or warning flag
// differs.
void CaptureController::retranslate()
{
    if (!m_lastError.isEmpty())
        emit errorChanged();
    if (!m_helperRefusal.isEmpty())
        emit helperChanged();
    updateTcpNote();
}

// Returns false if nothing was launched; true means a start is under way, not that it worked. The
// outcome comes later through finishStart(). A call during a running or starting session, or while
// quitting, is turned away without touching that session or its error text.
bool CaptureController::start(TunnelRequest request)
{
    if ((m_isQuitting && m_isQuitting()) || m_active || m_busy)
        return false;
    recheck();
    if (!checkRequest(request))
        return false;
    keepUsableEntries(request);
    if (!request.tcpRanges.isEmpty() && !startTcpProxy(request))
        return false;

    // This must be settled before writeRunFiles(), which creates a stats file only for an elevated
    // run.
    m_elevated = isElevatedNow();
    m_viaElevation = !m_elevated;
    emit elevatedChanged();
    if (!writeRunFiles() || !openPipe(request)) {
        m_proxy->stop();
        return false;
    }
    // The config message was already built in openPipe(), so what is set from here on can reach
    // sluicer through the argument list but not through that message.
    request.statusFile = QDir::toNativeSeparators(m_statusPath);
    // A direct run prints its STAT lines to the output we read, so it gets no stats file.
    request.statsFile = m_viaElevation ? QDir::toNativeSeparators(m_statsPath) : QString();
    request.parentPid = QCoreApplication::applicationPid();
    const QStringList arguments = helperArguments(request);

    ++m_generation;
    // Busy has to be set before setActive(false) below: with both flags false, setActive() would
    // stop the proxy that startTcpProxy() has just started.
    setBusy(true);
    setLastError({});
    setState(Starting);
    setActive(false);
    // The exit path counts as one, besides the entries kept: two usable entries give 3.
    setPathCount(1 + static_cast<int>(request.entries.size()));
    m_output->clear();
    clearStats();
    if (m_viaElevation)
        launchElevated(arguments);
    else
        launchDirect(arguments);
    return true;
}

// Reports the first problem found, from the installation to the request's details, so the user is
// not told of a bad route while sluicer itself is missing. A TCP ticket is demanded only when TCP
// ranges are asked for; the exit's ticket is needed in either case.
bool CaptureController::checkRequest(const TunnelRequest& request)
{
    TranslatableText error;
    if (m_helperPath.isEmpty())
        error = CaptureTexts::helperMissing();
    else if (!m_helperRefusal.isEmpty())
        error = m_helperRefusal;
    else if (!m_driverAvailable)
        error = CaptureTexts::captureLayerMissing();
    else if (!isUsablePath(request.exit))
        error = CaptureTexts::invalidRoute();
    else if (!isTicketValid(request.exit.ticket))
        error = CaptureTexts::noRouteTicket();
    else if (request.udpRanges.isEmpty() && request.tcpRanges.isEmpty())
        error = CaptureTexts::noPortRanges();
    else if (!request.tcpRanges.isEmpty() && !isTicketValid(request.tcpTicket))
        error = CaptureTexts::noTcpTicket();
    if (error.isEmpty())
        return true;
    fail(error);
    return false;
}

QString CaptureController::launcherPath() const
{
    return QFileInfo(m_helperPath).path() + QLatin1Char('/') + m_settings.launcherName;
}

// Root runs both programs: in the installed program each must be the
// administrator's, file and folders; the first step that is not is named.
QString CaptureController::untrustedHelperStep() const
{
    // Without an administered folder there is nothing to hold the programs to, and the empty
    // answer means no objection.
    if (m_settings.administeredFolder.isEmpty())
        return {};
    for (const QString& program : {m_helperPath, launcherPath()}) {
        const platform::AdministeredFile::Check check = platform::AdministeredFile::check(
            QFile::encodeName(program).toStdString(), m_settings.administratorUid,
            QFile::encodeName(m_settings.administeredWalkEnd).toStdString());
        if (!check.trusted())
            return QFile::decodeName(QByteArray::fromStdString(check.path));
    }
    return {};
}

// Drops entries that are unusable or lack a valid ticket, keeping the order of the rest. Dropped
// ones do not use up the limit: with maxPaths 3 and entries bad, good, good, good, the limit is 2
// and the second and third are kept. A maxPaths of zero or less keeps none, and the route goes
// through the exit alone.
void CaptureController::keepUsableEntries(TunnelRequest& request) const
{
    const int allowed = qMin(request.maxPaths, MaxEntryPaths);
    QList<TunnelPath> kept;
    for (const TunnelPath& entry : std::as_const(request.entries)) {
        if (kept.size() >= allowed)
            break;
        if (isUsablePath(entry) && isTicketValid(entry.ticket))
            kept << entry;
    }
    request.entries = kept;
}

bool CaptureController::startTcpProxy(TunnelRequest& request)
{
    // A ticket without a TCP port of its own falls back to the exit's UDP port number: tcpPort 0
    // with udpPort 5000 connects to 5000.
    const int relayPort = request.tcpTicket.tcpPort >= 1 ? request.tcpTicket.tcpPort : request.exit.udpPort;
    if (!m_proxy->start(request.exit.host, relayPort, request.tcpTicket, m_settings.proxyPort, m_settings.queryPort)) {
        fail(CaptureTexts::proxyPortTaken(m_settings.proxyPort));
        return false;
    }
    // The port is read back from the proxy, so sluicer is told the one actually listened on.
    request.tcpProxyPort = m_proxy->listeningPort();
    request.tcpQueryPort = m_settings.queryPort;
    return true;
}

bool CaptureController::writeRunFiles()
{
    const std::optional<platform::RunFolder> folder = openAccountRunFolder(m_settings.runFolder);
    if (!folder) {
        fail(CaptureTexts::noRunFolder(expectedRunFolder()));
        return false;
    }
    // Both files share one base path and differ only in their ending.
    const QString base = HelperRunFiles::basePath(*folder, QDateTime::currentMSecsSinceEpoch());
    m_statusPath = base + QStringLiteral(".status");
    m_statsPath = base + QStringLiteral(".stats");
    // The status file holds STARTING before sluicer runs, so the watch finds a file with a known
    // first word. If the stats file then fails, removeRunFiles() takes the status file away again.
    if (!HelperRunFiles::write(*folder, m_statusPath, StartingWord)
        || (m_viaElevation && !HelperRunFiles::write(*folder, m_statsPath, {}))) {
        removeRunFiles();
        fail(CaptureTexts::noRunFiles(QFile::decodeName(folder->path().c_str())));
        return false;
    }
    return true;
}

bool CaptureController::openPipe(TunnelRequest& request)
{
    // An earlier session's pipe is closed first. The expected client is set before listening, and
    // the name is put into the request before configMessage() is built from it.
    m_pipe->close();
    m_pipe->setExpectedClientPath(m_helperPath);
    if (!m_pipe->listen()) {
        fail(CaptureTexts::noPipe());
        return false;
    }
    request.pipeName = m_pipe->name();
    m_pipe->send(configMessage(request));
    return true;
}

// pkexec runs the launcher beside sluicer, which starts sluicer detached and
// ends; sluicer's own output and exit never reach us, only its run files.
void CaptureController::launchElevated(const QStringList& arguments)
{
    const LaunchCommand command = elevatedLaunchCommand(m_settings.elevationCommand, launcherPath(), arguments);
    const quint64 generation = m_generation;
    auto* process = new QProcess(this);
    m_elevationProcess = process;
    // The tool's standard error says why it ran nothing; it is read as it
    // comes, so that a long one never fills the pipe.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    // Shared by the lambdas below, so the collected text lives as long as the process's
    // connections need it.
    auto errors = std::make_shared<platform::ElevationErrorOutput>();
    const auto takeErrors = [process, errors] {
        const QByteArray chunk = process->readAllStandardError();
        errors->append(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())));
    };
    connect(process, &QProcess::readyReadStandardError, this, takeErrors);
    connect(process, &QProcess::finished, this,
        [this, process, generation, errors, takeErrors](int exitCode, QProcess::ExitStatus status) {
            // Whatever is still unread at the end is taken before the text is judged; the reason
            // for a refusal may be in that last piece.
            takeErrors();
            process->deleteLater();
            onElevationFinished(generation, exitCode, status == QProcess::CrashExit, errors->text());
        });
    connect(process, &QProcess::errorOccurred, this, [this, process, generation](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        onElevationError(generation);
    });
    // The watch and the timer run before the process is started, so the waiting time includes the
    // user's answer to the prompt.
    m_runWatch->start(m_statusPath, m_statsPath);
    m_readyTimer->start(m_settings.elevatedReadyMs);
    process->start(command.program, command.arguments);
}

void CaptureController::launchDirect(const QStringList& arguments)
{
    // Any sluicer still held from an earlier run is ended first, since m_helperProcess can follow
    // only one.
    endHelperProcess();
    auto* process = new QProcess(this);
    m_helperProcess = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { onHelperOutput(process); });
    connect(process, &QProcess::finished, this,
        [this, process](int exitCode, QProcess::ExitStatus) { onHelperFinished(process, exitCode); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onHelperError(process);
    });
    m_readyTimer->start(m_settings.directReadyMs);
    process->start(m_helperPath, arguments);
}

void CaptureController::onElevationFinished(quint64 generation, int exitCode, bool crashed,
                                            const std::string& errorOutput)
{
    // An exit code of 0 means only that the launcher did its part, so the start stays open until
    // READY, a failure or a timeout arrives. An answer from an older generation, or one after the
    // start was settled, is ignored.
    if (generation != m_generation || !m_busy || (exitCode == 0 && !crashed))
        return;
    if (crashed) {
        finishStart(false, CaptureTexts::cannotRunHelper());
        return;
    }
    const std::optional<platform::ElevationRefusal> refusal = platform::ElevationRefusal::of(exitCode, errorOutput);
    // What the tool said decides the diagnostics' line until a later start
    // shows a prompt: the check itself cannot see an agent.
    if (refusal && refusal->kind == platform::ElevationRefusal::Kind::NoAgent)
        setAgentMissing(true);
    else if (refusal && refusal->kind == platform::ElevationRefusal::Kind::Dismissed)
        setAgentMissing(false);
    finishStart(false, elevationFailureText(refusal));
}

void CaptureController::onElevationError(quint64 generation)
{
    if (generation == m_generation && m_busy)
        finishStart(false, CaptureTexts::cannotRunHelper());
}

void CaptureController::onHelperOutput(QProcess* process)
{
    // The output is read even from a process no longer followed, then dropped, so its late lines
    // cannot settle a newer start.
    const QByteArray chunk = process->readAllStandardOutput();
    if (process != m_helperProcess)
        return;
    for (const QString& line : m_output->take(chunk))
        onOutputLine(line);
}

void CaptureController::onOutputLine(const QString& line)
{
    if (line.startsWith(ReadyWord))
        onReady();
    else if (line.startsWith(StatPrefix) && (m_busy || m_active))
        applyStatLine(line);
}

void CaptureController::onHelperFinished(QProcess* process, int exitCode)
{
    process->deleteLater();
    // A start that failed by FailedToStart or a session already ended has cleared m_helperProcess,
    // so nothing is reported twice.
    if (process != m_helperProcess)
        return;
    m_helperProcess = nullptr;
    if (m_busy) {
        finishStart(false, CaptureTexts::exitedWhileStarting(exitCode));
    } else if (m_active) {
        // The process is already gone, so no STOP is written, unlike in helperLost().
        // setActive(false) also stops the proxy, as m_busy is false here.
        m_pipe->close();
        removeRunFiles();
        setActive(false);
        setPathCount(0);
        clearStats();
        fail(CaptureTexts::exitedWhileActive(exitCode));
        emit failed();
    }
}

void CaptureController::onHelperError(QProcess* process)
{
    if (process != m_helperProcess)
        return;
    m_helperProcess = nullptr;
    process->deleteLater();
    if (m_busy)
        finishStart(false, CaptureTexts::cannotRunHelper());
}

void CaptureController::onPipeBroken()
{
    if (m_busy)
        finishStart(false, CaptureTexts::configNotReceived());
    else if (m_active)
        helperLost(CaptureTexts::tunnelEnded());
}

// Only a start still waiting counts: a READY after a timeout or a failure
// comes from a sluicer nobody follows any more.
void CaptureController::onReady()
{
    if (m_busy)
        finishStart(true, {});
}

void CaptureController::onReadyTimeout()
{
    if (m_busy)
        finishStart(false, CaptureTexts::readyTimedOut());
}

void CaptureController::onWatchFailed(const TranslatableText& text)
{
    if (m_busy)
        finishStart(false, text);
    else if (m_active)
        helperLost(text);
}

// Settles a start, for good or ill. Callers check m_busy first, and clearing it here is what makes
// later READY words, timeouts and pipe errors of the same start harmless.
void CaptureController::finishStart(bool success, const TranslatableText& text)
{
    m_readyTimer->stop();
    setBusy(false);
    if (success) {
        if (m_viaElevation)
            setAgentMissing(false);
        setLastError({});
        setState(Running);
        setActive(true);
        // Must follow setActive(true), because the note stays empty while the session is not
        // active.
        updateTcpNote();
        return;
    }
    if (m_viaElevation) {
        m_runWatch->stop();
        // An elevated sluicer may come up after we have given up on it, and cannot be ended as a
        // child process, so it is asked to stop through its status file. This goes before
        // removeRunFiles(), which clears the path.
        requestStop();
    }
    m_pipe->close();
    removeRunFiles();
    setActive(false);
    setPathCount(0);
    fail(text.isEmpty() ? CaptureTexts::startFailed() : text);
    m_proxy->stop();
    emit failed();
}

// Ends an active session whose sluicer can no longer be followed but may still be running; hence
// the STOP request, written before the run files are removed.
void CaptureController::helperLost(const TranslatableText& text)
{
    m_runWatch->stop();
    requestStop();
    m_pipe->close();
    removeRunFiles();
    setActive(false);
    setPathCount(0);
    clearStats();
    fail(text);
    emit failed();
}

void CaptureController::requestStop()
{
    RunFile::writeStop(m_statusPath);
}

// A finished run leaves nothing in the run folder. sluicer holds both files
// open from its start to its end and reads "STOP" through its own descriptor,
// so removing their names after the request stops nothing; the start-up purge
// is left only what a run that never finished (a crash of ours) strands.
void CaptureController::removeRunFiles()
{
    for (QString* path : {&m_statusPath, &m_statsPath}) {
        if (!path->isEmpty())
            QFile::remove(*path);
        // Cleared even if the file could not be removed, so a second call does nothing and a later
        // run's files are not mixed up with these.
        path->clear();
    }
}

// Ends a session or a start in any phase, and may be called when nothing runs. A sluicer that is
// our child is ended by signal; otherwise STOP is written, which needs m_statusPath and so comes
// before removeRunFiles(). The last error's text is left as it is.
void CaptureController::stop()
{
    ++m_generation;
    m_readyTimer->stop();
    if (m_helperProcess)
        endHelperProcess();
    else if (m_active || m_busy)
        requestStop();
    m_runWatch->stop();
    retireElevation();
    m_pipe->close();
    removeRunFiles();
    setActive(false);
    setBusy(false);
    // Stopped explicitly, because setActive(false) above leaves the proxy alone while m_busy is
    // still true.
    m_proxy->stop();
    setPathCount(0);
    setState(Stopped);
    clearStats();
}

// SIGTERM first: sluicer's orderly stop removes its firewall rules, which a
// SIGKILL would leave behind. Only a sluicer that has not ended in time is
// killed. The two waits share one deadline, so the GUI thread is held at most
// StopWaitMs; a sluicer that has still not ended by then has been killed, and
// its process object goes once it has.
void CaptureController::endHelperProcess()
{
    QProcess* process = m_helperProcess.data();
    m_helperProcess = nullptr;
    if (!process)
        return;
    // From here the process's end no longer reaches onHelperFinished(), which would otherwise
    // report a wanted stop as a failure.
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        const QDeadlineTimer deadline(StopWaitMs);
        process->terminate();
        if (!process->waitForFinished(TermGraceMs)) {
            process->kill();
            // The clamp keeps a negative time out: waitForFinished() takes -1 as waiting without
            // limit.
            process->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 0)));
        }
    }
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    // The process is its own receiver here, so it cleans up after itself without calling back into
    // this object.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

// A prompt still open belongs to a start nobody waits for; its answer is
// ignored (the generation moved on) and the prompt itself is closed when it
// can be.
void CaptureController::retireElevation()
{
    if (m_elevationProcess && m_elevationProcess->state() != QProcess::NotRunning)
        m_elevationProcess->terminate();
    m_elevationProcess = nullptr;
}

void CaptureController::pushRenewedTickets(const QList<TunnelTicket>& tickets)
{
    // Tickets are sent during a start too, since one may be renewed while the prompt is still
    // open.
    if ((m_active || m_busy) && m_pipe->isOpen() && !tickets.isEmpty())
        m_pipe->send(renewMessage(tickets));
}

void CaptureController::updateTcpTicket(const TunnelTicket& ticket)
{
    if (proxyRuns())
        m_proxy->renewTicket(ticket);
}

QStringList CaptureController::tcpConnections() const
{
    return m_active && proxyRuns() ? m_proxy->destinations() : QStringList();
}

void CaptureController::applyStatLine(const QString& line)
{
    const QStringView words = QStringView(line).mid(StatPrefix.size());
    logDebugEventThrottled(
        QStringLiteral("tunnel.stat"), StatEventInterval, QStringLiteral("tunnel.stat"), parseKeyValueLine(words));
    // Left unset when no proxy runs, so the merge can tell "no proxy" from a proxy whose counts
    // are all zero.
    std::optional<ProxyCounts> proxy;
    if (proxyRuns()) {
        proxy = ProxyCounts { m_proxy->acceptedCount(), m_proxy->relayedCount(), m_proxy->failedCount(),
            m_proxy->activeCount() };
    }
    m_stats = mergeStatLine(m_stats, line, QDateTime::currentMSecsSinceEpoch(), proxy);
    emit statsChanged();
    updateTcpNote();
    // Taken from this line rather than from the merged statistics, so the server follows the
    // latest report.
    setGameServer(statsServerField(line));
}

void CaptureController::clearStats()
{
    setGameServer({});
    if (!m_stats.isEmpty()) {
        m_stats.clear();
        emit statsChanged();
    }
    updateTcpNote();
}

// Chooses the note on how TCP traffic fares from sluicer's tcp_direct and tcp_reset values and the
// proxy's own counts. A value not yet reported reads as 0. Outside an active session with a proxy
// the kind stays None, which clears an earlier note.
void CaptureController::updateTcpNote()
{
    TcpNote kind = TcpNote::None;
    qint64 relayed = 0;
    if (m_active && proxyRuns()) {
        relayed = m_proxy->relayedCount();
        kind = tcpNoteKind(m_stats.value(QStringLiteral("tcp_direct")).toLongLong(), relayed,
            m_proxy->failedCount(), m_stats.value(QStringLiteral("tcp_reset")).toLongLong());
    }
    const CaptureTexts::Note note = CaptureTexts::tcpNote(kind, relayed);
    if (note.text == m_tcpNote && note.isWarning == m_tcpNoteIsWarning)
        return;
    m_tcpNote = note.text;
    m_tcpNoteIsWarning = note.isWarning;
    emit tcpNoteChanged();
}

void CaptureController::setActive(bool active)
{
    if (m_active != active) {
        m_active = active;
        emit activeChanged();
    }
    // Runs even when the flag did not change, so each call with both flags false leaves the proxy
    // stopped. While a start is busy the proxy must survive, as sluicer is about to use it.
    if (!m_active && !m_busy)
        m_proxy->stop();
}

void CaptureController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void CaptureController::setPathCount(int count)
{
    if (m_pathCount == count)
        return;
    m_pathCount = count;
    emit pathCountChanged();
}

void CaptureController::setGameServer(const QString& server)
{
    if (m_gameServer == server)
        return;
    m_gameServer = server;
    emit gameServerChanged();
}

void CaptureController::setLastError(const TranslatableText& text)
{
    if (m_lastError == text)
        return;
    m_lastError = text;
    if (!text.isEmpty())
        logDebugEvent(QStringLiteral("tunnel.error"), QJsonObject { { QStringLiteral("error"), text.text() } });
    emit errorChanged();
}

void CaptureController::setState(const QString& state)
{
    if (m_state == state)
        return;
    m_state = state;
    logDebugEvent(QStringLiteral("tunnel.state"), QJsonObject { { QStringLiteral("state"), state } });
    emit stateChanged();
}

void CaptureController::fail(const TranslatableText& text)
{
    // The error is set before the state, so whoever reacts to the state change already finds the
    // matching text.
    setLastError(text);
    setState(Failed);
}

bool CaptureController::proxyRuns() const
{
    // A listening port above zero is the sign of a running proxy; a session without TCP ranges has
    // none.
    return m_proxy->listeningPort() > 0;
}

bool CaptureController::isElevatedNow() const
{
    // The effective user id counts, since it decides what a directly started sluicer may do. A
    // function in the settings can answer instead.
    return m_settings.isElevated ? m_settings.isElevated() : ::geteuid() == 0;
}

// For the message when the folder cannot be made: where it should have been.
QString CaptureController::expectedRunFolder() const
{
    const QString path = accountRunFolderPath(m_settings.runFolder);
    return path.isEmpty() ? QStringLiteral("~/.local/share/Quorvel/run") : path;
}

// Gives the run folder's path, or an empty string when the folder cannot be opened; callers must
// allow for that.
QString CaptureController::runDirectory(const QString& runFolder)
{
    const std::optional<platform::RunFolder> folder = openAccountRunFolder(runFolder);
    return folder ? QFile::decodeName(folder->path().c_str()) : QString();
}
