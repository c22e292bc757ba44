#include "run/HelperRun.h"

#include "base/ThreadScheduling.h"
#include "capture/CaptureFilters.h"
#include "common/Clocks.h"
#include "common/RealTimeBudget.h"
#include "packet/Ipv4Text.h"
#include "pipe/ConfigMessage.h"
#include "pipe/SecretWipe.h"
#include "report/RunDirLine.h"
#include "report/StatusWord.h"
#include "tunnel/RelaySendBatch.h"

#include <array>
#include <string>

namespace sluicer {

namespace {

constexpr std::string_view PipeRefused = "ERR_PIPE nao foi possivel abrir o pipe do app";
constexpr std::string_view ConfigRefused = "ERR_CONFIG configuracao do app ausente ou invalida";
constexpr std::string_view TcpNotArmed = "WARN: modo TCP nao armado; seguindo so com UDP";
constexpr std::size_t CaptureBufferSize = 65575;
// A data-path thread that runs this long in real time without once blocking
// has lost its budget's control: the kernel ends sluicer, and the capture lets
// the game's traffic through directly. Far beyond any burst the budget allows.
constexpr std::chrono::microseconds RealTimeCeiling{500000};
constexpr unsigned long HexBase = 16;

std::string hexText(unsigned long value)
{
    std::string text;
    do {
        text.insert(text.begin(), "0123456789abcdef"[value % HexBase]);
        value /= HexBase;
    } while (value != 0);
    return text;
}

std::string relayText(const RelayPlan& plan)
{
    return ipv4Text(plan.exitAddress) + ":" + std::to_string(plan.exitPort);
}

} // namespace

HelperRun::HelperRun(HelperOptions options, HelperServices& services, RunFlag& runFlag, RunFiles& runFiles,
    HelperOutput& output)
    : m_options(std::move(options))
    , m_services(services)
    , m_runFlag(runFlag)
    , m_runFiles(runFiles)
    , m_output(output)
    , m_tcpMode(!m_options.tcpRanges.empty())
{
}

HelperRun::~HelperRun()
{
    // Nothing may outlive the run: a stop that never happened still joins.
    if (m_pipeWatcher) {
        m_runFlag.requestStop();
        m_pipeWatcher->join();
    }
}

int HelperRun::fail(std::string_view line, std::string_view word, ExitCode code)
{
    m_output.errorLine(line);
    if (!word.empty())
        m_runFiles.writeStatusWord(word);
    return toInt(code);
}

int HelperRun::execute()
{
    using StepFunction = Step (HelperRun::*)();
    static constexpr std::array StartUp = {
        &HelperRun::watchParent,
        &HelperRun::openRunFolder,
        &HelperRun::connectPipe,
        &HelperRun::openRunFiles,
        &HelperRun::checkEngineValue,
        &HelperRun::sweepFrameLeftovers,
        &HelperRun::awaitConfiguration,
        &HelperRun::checkRanges,
        &HelperRun::takeProcessSnapshot,
        &HelperRun::checkElevation,
        &HelperRun::chooseEngine,
        &HelperRun::checkSocketLayer,
        &HelperRun::openRelays,
        &HelperRun::awaitExitRelay,
        &HelperRun::armTcpForwarder,
        &HelperRun::startCapture,
    };
    for (const StepFunction step : StartUp) {
        if (const Step code = (this->*step)())
            return *code;
    }
    reportReady();
    armTcpRedirect();
    startStatistics();
    captureUntilStopped();
    return stopInOrder();
}

// The application's process is pinned first: the run folder is that process's
// user's, and the pipe's server must be that very process.
HelperRun::Step HelperRun::watchParent()
{
    if (!platform::AppPipe::socketFileName(m_options.pipeName))
        return fail(PipeRefused, {}, ExitCode::InvalidInput);
    m_parent = platform::ProcessWatch::open(m_options.parentPid);
    if (!m_parent)
        return fail(PipeRefused, {}, ExitCode::InvalidInput);
    return std::nullopt;
}

// The run folder is the one that holds the run files the application named;
// sluicer runs as root and finds no folder of the user's by itself. It must be
// the application's user's, reached without a link, closed to others.
HelperRun::Step HelperRun::openRunFolder()
{
    const std::optional<uid_t> uid = m_parent->realUid();
    if (!uid)
        return fail(PipeRefused, {}, ExitCode::InvalidInput);
    // Started through the elevation tool, the run serves the user it names:
    // another account's application (its folder, its pipe, its keys) is not
    // that user's to attach to. The folder's and the pipe's owners are then
    // held to this same id.
    if (m_services.invoker.namesUser() && !m_services.invoker.isNamedUser(*uid))
        return fail(PipeRefused, {}, ExitCode::InvalidInput);
    const std::string& named = m_options.statusFile.empty() ? m_options.statsFile : m_options.statusFile;
    const std::size_t slash = named.rfind('/');
    if (slash == std::string::npos)
        return fail("ERR_RUN_DIR", {}, ExitCode::InvalidInput);
    platform::RunFolder::Opened opened = platform::RunFolder::open(named.substr(0, slash), *uid);
    if (!opened.folder)
        return fail(runDirRefusedLine(opened), {}, ExitCode::InvalidInput);
    m_runFolder = std::move(opened.folder);
    return std::nullopt;
}

HelperRun::Step HelperRun::connectPipe()
{
    platform::AppPipe::Connected connected = platform::AppPipe::connect(m_options.pipeName, *m_runFolder, *m_parent);
    if (!connected.pipe)
        return fail(PipeRefused, {}, ExitCode::InvalidInput);
    m_pipe = std::move(connected.pipe);
    m_reader = std::make_unique<PipeLineReader>(m_pipe->fd());
    m_stops = std::make_unique<StopRequests>(m_runFlag, m_runFiles, *m_parent);
    return std::nullopt;
}

HelperRun::Step HelperRun::openRunFiles()
{
    if (!m_options.statusFile.empty()
        && m_runFiles.openStatusFile(*m_runFolder, m_options.statusFile) != RunFiles::Opened::Yes)
        return fail("ERR_RUN_DIR status-file recusado", {}, ExitCode::InvalidInput);
    if (!m_options.statsFile.empty()
        && m_runFiles.openStatsFile(*m_runFolder, m_options.statsFile) != RunFiles::Opened::Yes)
        return fail("ERR_RUN_DIR stats-file recusado", StatusWord::RunDirRefused, ExitCode::InvalidInput);
    return std::nullopt;
}

HelperRun::Step HelperRun::checkEngineValue()
{
    const std::string& engine = m_options.engine;
    if (engine != "auto" && engine != "ndis" && engine != "windivert")
        return fail("engine invalido (auto|ndis|windivert)", StatusWord::BadArguments, ExitCode::InvalidInput);
    // The frame layer is used only when asked for by name.
    m_engineChoice = engine == "ndis" ? EngineKind::Frame : EngineKind::Divert;
    return std::nullopt;
}

// Before anything else may wait: the game's datagrams are lost to a dead
// run's frame filters until they go.
HelperRun::Step HelperRun::sweepFrameLeftovers()
{
    if (m_services.sweepFrameLeftovers)
        m_services.sweepFrameLeftovers();
    return std::nullopt;
}

// A stop asked for before the configuration arrived (STOP in the status file,
// a signal, the application's end) ends the run as an orderly stop.
HelperRun::Step HelperRun::awaitConfiguration()
{
    const auto stopped = [this] {
        m_runFiles.writeStatusWord(StatusWord::Stopped);
        return toInt(ExitCode::Stopped);
    };
    if (!m_stops->check())
        return stopped();
    const auto deadline = std::chrono::steady_clock::now() + m_services.timings.configurationWait;
    std::string line;
    for (;;) {
        const PipeLineReader::Result result = m_reader->readLine(line);
        if (result == PipeLineReader::Result::Line)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (result == PipeLineReader::Result::Failed || left.count() <= 0)
            return fail(ConfigRefused, StatusWord::BadConfig, ExitCode::InvalidInput);
        if (m_stops->wait(m_reader->fd(), left) == StopRequests::Wait::Stopped)
            return stopped();
    }
    m_plan = parseConfigMessage(line);
    wipeSecret(line);
    if (!m_plan)
        return fail(ConfigRefused, StatusWord::BadConfig, ExitCode::InvalidInput);
    return std::nullopt;
}

HelperRun::Step HelperRun::checkRanges()
{
    if (m_options.udpRangesText) {
        std::optional<std::vector<PortRange>> ranges = parsePortRanges(*m_options.udpRangesText);
        if (!ranges)
            return fail("ranges invalidos", StatusWord::BadRanges, ExitCode::InvalidInput);
        m_udpRanges = std::move(*ranges);
    } else if (!m_tcpMode) {
        return fail("faltam --ranges (UDP) ou --tcp-ranges (TCP)", StatusWord::BadArguments, ExitCode::InvalidInput);
    }
    return std::nullopt;
}

// The first look at the game's processes comes before anything is captured,
// so that strict matching refuses strangers from the first packet on.
HelperRun::Step HelperRun::takeProcessSnapshot()
{
    // The run folder's owner: the application's user, checked against the
    // elevation tool's word when it gave one.
    m_matcher = std::make_unique<ProcessMatcher>(ProcessMatcher::Selectors{m_options.processNames,
                                                     m_options.processFolders, m_options.processStrict,
                                                     m_runFolder->owner()},
        m_clock);
    m_matcher->refreshGameProcesses();
    return std::nullopt;
}

HelperRun::Step HelperRun::checkElevation()
{
    if (!m_services.isElevated())
        return fail("ERR_NOT_ELEVATED — execute como administrador", StatusWord::NotElevated, ExitCode::NotElevated);
    return std::nullopt;
}

// A layer of pieces is named before they are checked; a layer found as a
// whole is named once it answered, with the version it reported.
HelperRun::Step HelperRun::chooseEngine()
{
    m_engine = m_services.makeEngine(m_engineChoice);
    m_engine->stopWhenReadable(m_runFlag.wakeFd());
    const bool whole = m_engine->capabilities().layer == CaptureEngine::LayerForm::Whole;
    if (!whole)
        m_output.errorLine(engineLine());
    const CaptureEngine::Outcome check = m_engine->checkPrerequisites();
    if (check.status == CaptureEngine::Status::Blocked)
        return fail("ERR_DRIVER_BLOCKED", StatusWord::DriverBlocked, ExitCode::DriverBlocked);
    if (check.status != CaptureEngine::Status::Ready)
        return fail(missingLayerLine(check), StatusWord::DriverMissing, ExitCode::DriverMissing);
    if (whole)
        m_output.errorLine(engineLine());
    return std::nullopt;
}

std::string HelperRun::engineLine() const
{
    const CaptureEngine::Capabilities offered = m_engine->capabilities();
    std::string line = "motor: " + std::string(engineName(offered.kind));
    if (offered.layer == CaptureEngine::LayerForm::Whole)
        line += " (" + std::string(layerName(offered.kind)) + " " + hexText(m_engine->version()) + ")";
    return line;
}

// A layer of pieces names the piece that is missing; one found as a whole is
// either installed or not.
std::string HelperRun::missingLayerLine(const CaptureEngine::Outcome& check) const
{
    const CaptureEngine::Capabilities offered = m_engine->capabilities();
    if (offered.layer == CaptureEngine::LayerForm::Whole)
        return "ERR_DRIVER_MISSING " + std::string(layerName(offered.kind)) + " nao instalado";
    return "ERR_DRIVER_MISSING " + check.what + " ausente (code=" + std::to_string(check.error) + ")";
}

HelperRun::Step HelperRun::checkSocketLayer()
{
    if (m_services.socketLayerError() != 0)
        return fail("ERR_WSASTARTUP", StatusWord::SocketLayerFailed, ExitCode::SocketLayer);
    return std::nullopt;
}

HelperRun::Step HelperRun::openRelays()
{
    // Before any thread of the data path takes real-time scheduling.
    if (m_services.dataPathPolicy)
        platform::ThreadScheduling::limitRealTimeRun(RealTimeCeiling);
    m_tunnel = m_services.makeTunnel(m_runFlag, m_runFiles, m_output);
    m_flows = std::make_unique<UdpFlows>(*m_tunnel,
        [this](std::uint16_t port) {
            return m_matcher->portBelongsToGame(port, platform::PortProtocol::Udp, false, true);
        },
        m_output, m_clock);
    m_tunnel->setDataSink([this](std::uint32_t address, std::uint16_t port, const unsigned char* payload,
                              std::size_t length, std::size_t) { m_flows->handleRelayData(address, port, payload, length); });
    if (!m_tunnel->openPaths(*m_plan)) {
        m_tunnel->close();
        return fail("ERR_RELAY_UNREACHABLE socket", StatusWord::RelayUnreachable, ExitCode::RelayOrCapture);
    }
    m_tunnel->startThreads();
    m_pipeWatcher = std::make_unique<PipeWatcher>(*m_reader, *m_tunnel, m_runFlag, m_output);
    m_pipeWatcher->start();
    m_tunnel->greetAll();
    return std::nullopt;
}

HelperRun::Step HelperRun::awaitExitRelay()
{
    const auto deadline = std::chrono::steady_clock::now() + m_services.timings.exitRelayWait;
    while (!m_tunnel->exitPathEstablished() && m_runFlag.isRunning()
        && std::chrono::steady_clock::now() < deadline)
        m_stops->wait(-1, m_services.timings.exitRelayPoll);
    if (!m_runFlag.isRunning())
        return m_runFlag.isFatal() ? abortStartup({}, ExitCode::RelayOrCapture)
                                   : abortStartup(StatusWord::Stopped, ExitCode::Stopped);
    if (!m_tunnel->exitPathEstablished())
        return abortStartup(StatusWord::RelayUnreachable, ExitCode::RelayOrCapture);
    return std::nullopt;
}

// An engine that delivers the game's TCP to the forwarder names the
// forwarder's port in its own filters, so the redirect is armed before the
// capture starts. One that cannot be armed leaves UDP alone, and ends a run
// that has no UDP ranges to capture.
HelperRun::Step HelperRun::armTcpForwarder()
{
    if (!m_tcpMode || m_engine->capabilities().tcpRedirection != CaptureEngine::TcpRedirection::Forwarder)
        return std::nullopt;
    if (startTcpRedirect())
        return std::nullopt;
    m_output.errorLine(TcpNotArmed);
    m_tcpMode = false;
    if (!m_udpRanges.empty())
        return std::nullopt;
    m_runFiles.writeStatusWord(StatusWord::TcpForwarderFailed);
    return abortStartup({}, ExitCode::RelayOrCapture);
}

bool HelperRun::startTcpRedirect()
{
    TcpRedirect::Settings settings{m_options.tcpRanges, m_options.tcpProxyPort, m_options.tcpQueryPort,
        m_options.tcpResetExisting, m_plan->exitAddress};
    m_tcpRedirect = std::make_unique<TcpRedirect>(*m_engine, *m_matcher, m_output, m_clock, std::move(settings),
        TcpRedirect::realSystem(static_cast<std::uint32_t>(m_options.parentPid)));
    if (m_tcpRedirect->start())
        return true;
    m_tcpRedirect.reset();
    return false;
}

// A layer started as a whole starts here with everything it captures; a
// layer of pieces shows the filter its UDP handle opens on.
HelperRun::Step HelperRun::startCapture()
{
    const bool whole = m_engine->capabilities().layer == CaptureEngine::LayerForm::Whole;
    if (whole) {
        if (const Step code = startWholeCapture())
            return code;
    }
    const std::string relay = relayText(*m_plan);
    if (m_udpRanges.empty()) {
        m_output.errorLine("modo TCP-only (sem ranges UDP) | relay=" + relay);
        return std::nullopt;
    }
    if (whole)
        return std::nullopt;
    const std::string filter = buildUdpFilter(*m_plan, m_udpRanges);
    m_output.errorLine("filter: " + filter + " | relay=" + relay + " convergent=" + (m_plan->convergent ? "1" : "0")
        + " entries=" + std::to_string(m_plan->paths.size() - 1));
    CaptureEngine::Opened opened = m_engine->open(filter);
    if (!opened.handle)
        return refuseCapture(opened.outcome);
    m_capture = std::move(opened.handle);
    return std::nullopt;
}

// The exit relay first: the engine passes the relays' traffic before it
// looks at ports.
HelperRun::Step HelperRun::startWholeCapture()
{
    CaptureEngine::WholeCapture capture;
    capture.relayAddresses = m_plan->excludedAddresses;
    if (capture.relayAddresses.empty() || capture.relayAddresses.front() != m_plan->exitAddress)
        capture.relayAddresses.insert(capture.relayAddresses.begin(), m_plan->exitAddress);
    capture.udpRanges = m_udpRanges;
    capture.realTimePolicy = m_services.dataPathPolicy.get();
    capture.udp = [this](CaptureHandle& handle, unsigned char* packet, std::size_t length, const CaptureInfo& info) {
        m_flows->handleOutboundUdp(handle, packet, length, info);
    };
    if (m_tcpRedirect) {
        capture.tcpRanges = m_options.tcpRanges;
        capture.forwarderPort = m_tcpRedirect->forwarderPort();
        capture.tcp = [this](CaptureHandle& handle, unsigned char* packet, std::size_t length, const CaptureInfo& info) {
            m_tcpRedirect->handleTcpPacket(handle, packet, length, info);
        };
    }
    capture.requestStop = [this] {
        m_runFlag.requestStop();
        m_engine->shutdown();
    };
    capture.output = &m_output;
    CaptureEngine::Opened opened = m_engine->start(std::move(capture));
    if (!opened.handle)
        return refuseCapture(opened.outcome);
    m_capture = std::move(opened.handle);
    return std::nullopt;
}

// A layer started as a whole simply did not start; a layer of pieces refused
// the open for a reason of its own.
HelperRun::Step HelperRun::refuseCapture(const CaptureEngine::Outcome& opened)
{
    if (m_engine->capabilities().layer == CaptureEngine::LayerForm::Whole) {
        m_runFiles.writeStatusWord(StatusWord::FrameEngineFailed);
        if (m_tcpRedirect)
            m_tcpRedirect->stop();
        return abortStartup({}, ExitCode::RelayOrCapture);
    }
    if (opened.status == CaptureEngine::Status::Missing)
        return abortStartup(StatusWord::DriverMissing, ExitCode::DriverMissing);
    if (opened.status == CaptureEngine::Status::Blocked)
        return abortStartup(StatusWord::DriverBlocked, ExitCode::DriverBlocked);
    m_output.errorLine("ERR_WINDIVERT_OPEN code=" + std::to_string(opened.error));
    return abortStartup(StatusWord::CaptureOpenFailed, ExitCode::RelayOrCapture);
}

void HelperRun::reportReady()
{
    m_readyTimeMicros.store(steadyMicros());
    m_flows->setReadyTime(m_readyTimeMicros.load());
    m_output.outputLine(StatusWord::Ready);
    m_runFiles.writeStatusWord(StatusWord::Ready);
}

// After READY: a redirect on the engine's own handle is armed now; one armed
// before the capture resets the game's existing connections now. One that
// could not be armed leaves the run going with UDP alone, even when that
// leaves nothing to capture.
void HelperRun::armTcpRedirect()
{
    if (m_options.tcpRanges.empty())
        return;
    if (m_tcpRedirect) {
        m_output.errorLine("TCP redirect armado (" + std::string(engineName(m_engine->capabilities().kind)) + ")");
        m_tcpRedirect->resetExistingConnections();
        return;
    }
    if (m_tcpMode && m_engine->capabilities().tcpRedirection == CaptureEngine::TcpRedirection::OwnHandle) {
        if (startTcpRedirect()) {
            m_output.errorLine("TCP redirect armado");
            return;
        }
        m_output.errorLine(TcpNotArmed);
    }
    m_tcpMode = false;
    m_runFiles.writeStatusWord(StatusWord::ReadyUdpOnly);
}

// After READY the stats thread alone writes standard output. A stop it sees
// (STOP, the application's end) is requested as the stop handler does it.
void HelperRun::startStatistics()
{
    m_statsStops = std::make_unique<StopRequests>(m_runFlag, m_runFiles, *m_parent);
    StatsLoop::Hooks hooks;
    hooks.refreshProcesses = [this] { m_matcher->refreshGameProcesses(); };
    hooks.gather = [this](StatFields& fields) {
        m_flows->addStatistics(fields);
        if (m_tcpRedirect)
            m_tcpRedirect->addStatistics(fields);
        fields.proc = ProcessMatcher::stateText(m_matcher->state());
        fields.engine = engineName(m_engine->capabilities().kind);
        m_tunnel->addStatistics(fields);
    };
    hooks.expire = [this] {
        m_flows->expireFlows();
        if (m_tcpRedirect)
            m_tcpRedirect->expire();
    };
    hooks.stop = [this] {
        m_runFlag.requestStop();
        m_engine->shutdown();
    };
    m_stats = std::make_unique<StatsLoop>(m_runFlag, m_runFiles, m_output, *m_statsStops, std::move(hooks));
    m_stats->start();
}

void HelperRun::captureUntilStopped()
{
    if (!m_capture) {
        while (m_runFlag.isRunning())
            m_stops->wait(-1, m_services.timings.idlePoll);
        return;
    }
    // One buffer for the whole loop; each packet is handed on in place. A
    // failed receive is skipped; a shut-down engine ends the loop. The
    // datagrams of one capture read go to the relays together, before the
    // loop may wait for the next.
    std::vector<unsigned char> packet(CaptureBufferSize);
    const std::unique_ptr<RelaySendBatch> batch = m_tunnel->makeSendBatch();
    // The game's datagram waits on this thread's wake-up: it takes it in real
    // time, within a budget a flood cannot outlast.
    RealTimeBudget budget(m_services.dataPathPolicy.get(), m_clock);
    budget.begin();
    while (m_runFlag.isRunning()) {
        std::size_t length = 0;
        CaptureInfo info;
        const std::int64_t waitStarted = budget.beforeWait();
        const CaptureHandle::Received received = m_capture->receive(packet, length, info);
        budget.afterWait(waitStarted);
        if (received == CaptureHandle::Received::Closed)
            break;
        if (received == CaptureHandle::Received::Packet)
            m_flows->handleOutboundUdp(*m_capture, packet.data(), length, info, batch.get());
        if (batch && !m_capture->hasReadyPacket())
            batch->flush();
    }
    budget.end();
    if (batch)
        batch->flush();
}

int HelperRun::stopInOrder()
{
    m_runFlag.requestStop();
    m_engine->shutdown();
    if (m_tcpRedirect)
        m_tcpRedirect->stop();
    m_stats->join();
    // The relay receive thread injects answers through the UDP capture: it
    // ends before the capture (and the memory behind it) goes.
    m_tunnel->stopThreads();
    m_pipeWatcher->join();
    if (m_capture)
        m_capture->close();
    m_tunnel->close();
    m_flows->clear();
    if (m_runFlag.isFatal())
        return toInt(ExitCode::RelayOrCapture);
    m_runFiles.writeStatusWord(StatusWord::Stopped);
    return toInt(ExitCode::Stopped);
}

int HelperRun::abortStartup(std::string_view word, ExitCode code)
{
    if (!m_runFlag.isFatal() && !word.empty()) {
        m_output.errorLine(word);
        m_runFiles.writeStatusWord(word);
    }
    m_runFlag.requestStop();
    m_tunnel->stopThreads();
    m_pipeWatcher->join();
    m_tunnel->close();
    return toInt(code);
}

} // namespace sluicer
