#include "capture/FrameCaptureEngine.h"
#include "RecordingOutput.h"
#include "RelayFixtures.h"
#include "RunFixtures.h"
#include "pipe/PipeLineReader.h"
#include "report/StatusWord.h"
#include "run/HelperRun.h"
#include "StandInCaptureEngine.h"
#include "StandInTunnel.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sluicer;
using namespace std::chrono_literals;

namespace {

const std::string PipeHex = "00112233445566778899AABBCCDDEEFF";

// The application's side of one run, played by the test: given the accepted
// connection (or -1 when sluicer never connected) and the fixture.
class HelperRunTest;
using AppScript = std::function<void(int client, HelperRunTest& test)>;

struct Outcome {
    int exitCode = -1;
    std::string status;
    std::vector<std::string> errors;
    std::vector<std::string> output;
    bool connected = false; // sluicer reached the application's pipe
};

class HelperRunTest : public RunFixtures::PreparedRun {
protected:
    HelperRunTest()
        : PreparedRun(PipeHex)
    {
        // These lambdas hold this and read the members when called, so what a test sets after
        // construction still counts, as long as it is set before run.
        m_services.isElevated = [this] { return m_elevated; };
        m_services.socketLayerError = [this] { return m_socketLayerError; };
        // Each engine the command line picks, as far as the run can tell: what
        // it offers is the real engine's.
        m_services.makeEngine = [this](EngineKind kind) -> std::unique_ptr<CaptureEngine> {
            // The script is put together when the run asks for an engine. Only what is offered
            // depends on the kind; the outcomes are the fixture's. m_captures is shared with the
            // engine, so the record can still be read after the engine is gone.
            StandInCaptureEngine::Script script;
            script.offered = kind == EngineKind::Frame ? FrameCaptureEngine::Offered : DivertCaptureEngine::Offered;
            script.prerequisites = m_prerequisites;
            script.tcpOpening = m_tcpOpening;
            script.wholeStart = m_wholeStart;
            script.injectionDevice = m_injectionDevice;
            return std::make_unique<StandInCaptureEngine>(script, m_captures);
        };
        m_services.makeTunnel = [this](RunFlag&, RunFiles& files, HelperOutput&) -> std::unique_ptr<RelayTunnel> {
            // The only place that sets m_tunnelFiles: before the run makes its tunnel the pointer
            // is null.
            m_tunnelFiles = &files;
            return std::make_unique<StandInTunnel>(m_tunnelScript, m_tunnelRecord);
        };
        m_services.timings.configurationWait = 2s;
        m_services.timings.exitRelayWait = 10s;
    }

    // execute blocks until the run ends, so it gets a thread of its own and the app script plays
    // on the caller's. Files and recorded lines are collected after get, when the run no longer
    // writes to them.
    Outcome run(const AppScript& app)
    {
        RecordingOutput output;
        auto finished = std::async(std::launch::async, [&] {
            HelperRun helper(m_options, m_services, m_runFlag, m_runFiles, output);
            return helper.execute();
        });
        const int client = acceptUnlessFinished(finished);
        app(client, *this);
        Outcome outcome;
        // Waits for the end before the client socket is closed: closing it earlier would look like
        // the application leaving and could turn a failure into an ordinary stop.
        outcome.exitCode = finished.get();
        outcome.connected = client >= 0;
        if (client >= 0)
            ::close(client);
        outcome.status = TemporaryHome::readFile(m_statusPath);
        outcome.errors = output.errors();
        outcome.output = output.output();
        return outcome;
    }

    int acceptUnlessFinished(std::future<int>& finished)
    {
        // A plain accept would hang when the run fails before it connects. Each round waits up to
        // 20 ms for a connection, then looks whether the run is over; -1 tells the app script that
        // there is no client.
        for (;;) {
            pollfd entry{m_listener, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0)
                return ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (finished.wait_for(0s) == std::future_status::ready)
                return -1;
        }
    }

public:
    // Whole lines as the application writes them; a reader that went away
    // is the case under test, not a failure of the test.
    static void send(int client, const std::string& line)
    {
        const std::string bytes = line + "\n";
        std::size_t done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL makes a closed peer an error return where SIGPIPE would kill the test
            // program; a short send goes round again from done.
            const ssize_t sent = ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            done += static_cast<std::size_t>(sent);
        }
    }

    static std::string config() { return RelayFixtures::configLine({RelayFixtures::exitEntry()}); }

    void writeStatus(const std::string& word) const { TemporaryHome::writeFile(m_statusPath, word); }

    // The status word once the run has settled: after READY, when the first
    // StatLine is out (the TCP redirect was armed or given up before it); or a
    // failure's word. "(unsettled)" when neither came.
    std::string settledWord() const
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            // The stats file is read ahead of the word: once a line is there the TCP decision has
            // been made, so a word read later is the settled one. The other order could pair an
            // early READY with a line that came a moment after it.
            const bool statLineOut = !TemporaryHome::readFile(m_statsPath).empty();
            const std::string word = TemporaryHome::readFile(m_statusPath);
            if (statLineOut || word.rfind("ERR_", 0) == 0)
                return TemporaryHome::readFile(m_statusPath);
            std::this_thread::sleep_for(5ms);
        }
        return "(unsettled)";
    }

protected:
    HelperServices m_services;
    // Several runs in one test share this flag, the RunFiles and the status file; run resets none
    // of them.
    RunFlag m_runFlag;
    RunFiles m_runFiles;
    bool m_elevated = true;
    int m_socketLayerError = 0;
    // Left as they are, these outcomes let the run pass; a test replaces the one for the step it
    // wants to fail.
    CaptureEngine::Outcome m_prerequisites;
    CaptureEngine::Outcome m_tcpOpening;
    CaptureEngine::Outcome m_wholeStart;
    std::string m_injectionDevice;
    std::shared_ptr<CaptureRecord> m_captures = std::make_shared<CaptureRecord>();
    StandInTunnel::Script m_tunnelScript;
    StandInTunnel::Record m_tunnelRecord;
    RunFiles* m_tunnelFiles = nullptr;
};

const AppScript SendsConfig = [](int client, HelperRunTest&) { HelperRunTest::send(client, HelperRunTest::config()); };
const AppScript SendsNothing = [](int, HelperRunTest&) {};

bool hasLine(const Outcome& outcome, const std::string& line)
{
    return std::find(outcome.errors.begin(), outcome.errors.end(), line) != outcome.errors.end();
}

// ---- the start-up's exit codes, step by step ---------------------------------

struct StartUpCase {
    const char* name;
    // Takes the base class because HelperRunStartUpTest is declared after this struct and holds it
    // as its parameter; a row gets at the setters through as().
    std::function<void(HelperOptions&, HelperRunTest&)> arrange;
    AppScript app;
    int exitCode;
    std::string word;  // the status file afterwards
    std::string line;  // a line that must be on standard error; empty: none checked
};

class HelperRunStartUpTest : public HelperRunTest, public testing::WithParamInterface<StartUpCase> {
protected:
    void arrange()
    {
        GetParam().arrange(m_options, *this);
    }

public:
    void setElevated(bool elevated) { m_elevated = elevated; }
    void setSocketLayerError(int error) { m_socketLayerError = error; }
    void setPrerequisites(CaptureEngine::Outcome outcome) { m_prerequisites = std::move(outcome); }
    void setWholeStart(CaptureEngine::Outcome outcome) { m_wholeStart = std::move(outcome); }
    void setConfigurationWait(std::chrono::milliseconds wait) { m_services.timings.configurationWait = wait; }
    void setExitRelayWait(std::chrono::milliseconds wait) { m_services.timings.exitRelayWait = wait; }
    void setTunnelScript(StandInTunnel::Script script) { m_tunnelScript = std::move(script); }
    RunFlag& runFlag() { return m_runFlag; }
    // Usable from a tunnel callback, when the tunnel has been made; earlier it would follow a null
    // pointer.
    RunFiles& tunnelFiles() { return *m_tunnelFiles; }
};

TEST_P(HelperRunStartUpTest, EndsWithItsWordAndExitCode)
{
    arrange();
    const Outcome outcome = run(GetParam().app);
    EXPECT_EQ(outcome.exitCode, GetParam().exitCode);
    EXPECT_EQ(outcome.status, GetParam().word);
    if (!GetParam().line.empty()) {
        EXPECT_TRUE(hasLine(outcome, GetParam().line)) << testing::PrintToString(outcome.errors);
    }
    EXPECT_TRUE(outcome.output.empty()) << "READY needs the relay tunnel";
}

void nothing(HelperOptions&, HelperRunTest&) {}

// An unchecked downcast, valid because the rows that use it are run by HelperRunStartUpTest alone.
HelperRunStartUpTest& as(HelperRunTest& test)
{
    return static_cast<HelperRunStartUpTest&>(test);
}

// The exit code names the stage: 2 for arguments, run files, pipe and configuration, 4 for missing
// elevation, 5 for a missing capture layer, 6 for a blocked one, 7 for the socket layer, 3 for the
// relay, the engine's start or a fatal end, and 0 for a requested stop. Rows that must fail before
// the configuration is read send nothing. A refused pipe leaves STARTING in the status file, so
// its reason is found on standard error alone.
INSTANTIATE_TEST_SUITE_P(Table, HelperRunStartUpTest,
    testing::Values(
        StartUpCase{"BadPipeName", [](HelperOptions& o, HelperRunTest&) { o.pipeName.pop_back(); }, SendsNothing, 2,
            "STARTING", "ERR_PIPE nao foi possivel abrir o pipe do app"},
        StartUpCase{"NoSuchParent", [](HelperOptions& o, HelperRunTest&) { o.parentPid = 0x7ffffff0; }, SendsNothing, 2,
            "STARTING", "ERR_PIPE nao foi possivel abrir o pipe do app"},
        // The run files name the run folder: without them there is no folder to find the pipe in.
        StartUpCase{"NoRunFiles",
            [](HelperOptions& o, HelperRunTest&) {
                // The fixture still reads the status file by its own path, so the word it finds is
                // the STARTING put there beforehand, which the run had no file to change.
                o.statusFile.clear();
                o.statsFile.clear();
            },
            SendsNothing, 2, "STARTING", "ERR_RUN_DIR"},
        StartUpCase{"StatsFileRefused",
            [](HelperOptions& o, HelperRunTest&) { o.statsFile += ".missing"; }, SendsNothing, 2, "ERR_RUN_DIR",
            "ERR_RUN_DIR stats-file recusado"},
        StartUpCase{"UnknownEngine", [](HelperOptions& o, HelperRunTest&) { o.engine = "NDIS"; }, SendsNothing, 2,
            "ERR_ARGS", "engine invalido (auto|ndis|windivert)"},
        StartUpCase{"StopAtStart", [](HelperOptions&, HelperRunTest& test) { test.writeStatus("STOP\n"); }, SendsNothing, 0,
            "STOPPED", ""},
        StartUpCase{"StopWhileWaitingForConfig", nothing,
            [](int, HelperRunTest& test) { test.writeStatus("STOP"); }, 0, "STOPPED", ""},
        StartUpCase{"NoConfig", [](HelperOptions&, HelperRunTest& test) { as(test).setConfigurationWait(100ms); },
            SendsNothing, 2, "ERR_CONFIG", "ERR_CONFIG configuracao do app ausente ou invalida"},
        StartUpCase{"ConfigNotJson", nothing, [](int c, HelperRunTest&) { HelperRunTest::send(c, "{\"type\":"); }, 2,
            "ERR_CONFIG", "ERR_CONFIG configuracao do app ausente ou invalida"},
        StartUpCase{"ConfigOversized", nothing,
            [](int c, HelperRunTest&) { HelperRunTest::send(c, std::string(70000, ' ')); }, 2, "ERR_CONFIG", ""},
        StartUpCase{"ConfigOneByteOverTheLineLimit", nothing,
            [](int c, HelperRunTest&) {
                const std::string config = HelperRunTest::config();
                // Leading spaces are allowed in JSON, so the text stays a valid configuration and
                // its length is the one thing wrong: the padding brings it to MaxLineBytes + 1,
                // not counting the line feed that send adds. For a configuration of 300 bytes,
                // MaxLineBytes - 299 spaces would go in front.
                HelperRunTest::send(c, std::string(PipeLineReader::MaxLineBytes + 1 - config.size(), ' ') + config);
            },
            2, "ERR_CONFIG", "ERR_CONFIG configuracao do app ausente ou invalida"},
        StartUpCase{"ConfigHostWithNul", nothing,
            [](int c, HelperRunTest&) {
                RelayFixtures::Entry exitRelay = RelayFixtures::exitEntry();
                exitRelay.host = "127.0.0.1\\u0000.9";
                HelperRunTest::send(c, RelayFixtures::configLine({exitRelay}));
            },
            2, "ERR_CONFIG", "ERR_CONFIG configuracao do app ausente ou invalida"},
        StartUpCase{"PipeClosedBeforeConfig", nothing, [](int c, HelperRunTest&) { ::shutdown(c, SHUT_RDWR); }, 2,
            "ERR_CONFIG", ""},
        StartUpCase{"NoRanges", [](HelperOptions& o, HelperRunTest&) { o.udpRangesText.reset(); }, SendsConfig, 2,
            "ERR_ARGS", "faltam --ranges (UDP) ou --tcp-ranges (TCP)"},
        StartUpCase{"BadRanges", [](HelperOptions& o, HelperRunTest&) { o.udpRangesText = "10-5"; }, SendsConfig, 2,
            "ERR_RANGES", "ranges invalidos"},
        StartUpCase{"NotElevated", [](HelperOptions&, HelperRunTest& test) { as(test).setElevated(false); }, SendsConfig, 4,
            "ERR_NOT_ELEVATED", "ERR_NOT_ELEVATED — execute como administrador"},
        StartUpCase{"DivertLayerMissing",
            [](HelperOptions&, HelperRunTest& test) {
                as(test).setPrerequisites({CaptureEngine::Status::Missing, "iptables", ENOENT});
            },
            SendsConfig, 5, "ERR_DRIVER_MISSING", "ERR_DRIVER_MISSING iptables ausente (code=2)"},
        StartUpCase{"FrameLayerMissing",
            [](HelperOptions& o, HelperRunTest& test) {
                o.engine = "ndis";
                as(test).setPrerequisites({CaptureEngine::Status::Missing, "tc", ENOENT});
            },
            SendsConfig, 5, "ERR_DRIVER_MISSING", "ERR_DRIVER_MISSING Windows Packet Filter nao instalado"},
        StartUpCase{"FrameEngineDoesNotStart",
            [](HelperOptions& o, HelperRunTest& test) {
                o.engine = "ndis";
                as(test).setTunnelScript({true, {}, true});
                as(test).setWholeStart({CaptureEngine::Status::Failed, "ndis", EIO});
            },
            SendsConfig, 3, "ERR_NDIS_START", "motor: ndis (Windows Packet Filter 2a)"},
        StartUpCase{"CaptureLayerRefusesUs",
            [](HelperOptions&, HelperRunTest& test) {
                as(test).setPrerequisites({CaptureEngine::Status::Blocked, "/dev/net/tun", EACCES});
            },
            SendsConfig, 6, "ERR_DRIVER_BLOCKED", "ERR_DRIVER_BLOCKED"},
        StartUpCase{"NoSocketLayer", [](HelperOptions&, HelperRunTest& test) { as(test).setSocketLayerError(EAFNOSUPPORT); },
            SendsConfig, 7, "ERR_WSASTARTUP", "ERR_WSASTARTUP"},
        StartUpCase{"RelaySocketFails",
            [](HelperOptions&, HelperRunTest& test) { as(test).setTunnelScript({false, {}}); }, SendsConfig, 3,
            "ERR_RELAY_UNREACHABLE", "ERR_RELAY_UNREACHABLE socket"},
        StartUpCase{"ExitRelaySilent", [](HelperOptions&, HelperRunTest& test) { as(test).setExitRelayWait(100ms); },
            SendsConfig, 3, "ERR_RELAY_UNREACHABLE", "ERR_RELAY_UNREACHABLE"},
        StartUpCase{"StopWhileWaitingForTheExitRelay",
            [](HelperOptions&, HelperRunTest& test) {
                // The callback acts while the run waits for the exit relay; it may hold test by
                // reference because the fixture outlives the run.
                as(test).setTunnelScript({true, [&test] { as(test).runFlag().requestStop(); }});
            },
            SendsConfig, 0, "STOPPED", "STOPPED"},
        StartUpCase{"StatusStopWhileWaitingForTheExitRelay",
            [](HelperOptions&, HelperRunTest& test) { as(test).setTunnelScript({true, [&test] { test.writeStatus("STOP"); }}); },
            SendsConfig, 0, "STOPPED", ""},
        StartUpCase{"FatalWhileWaitingForTheExitRelay",
            [](HelperOptions&, HelperRunTest& test) {
                as(test).setTunnelScript({true, [&test] {
                                           // Fatal is marked and the word written before the stop
                                           // is requested, so both are in place when the run sees
                                           // the stop. A stop alone, two rows up, gives exit code
                                           // 0 and STOPPED; here the code becomes 3 and the word
                                           // already written is kept.
                                           as(test).runFlag().markFatal();
                                           as(test).tunnelFiles().writeStatusWord(StatusWord::TicketExpired);
                                           as(test).runFlag().requestStop();
                                       }});
            },
            SendsConfig, 3, "ERR_TICKET_EXPIRED", ""}),
    [](const testing::TestParamInfo<StartUpCase>& row) { return row.param.name; });

TEST_F(HelperRunTest, AServerThatIsNotTheParentIsRefused)
{
    // The child only sleeps. It supplies a process id that exists, so the refusal cannot come from
    // a missing process, as in NoSuchParent; it has to come from the pipe belonging to this test
    // process instead.
    const pid_t other = ::fork();
    if (other == 0) {
        ::pause();
        ::_exit(0);
    }
    m_options.parentPid = other;
    const Outcome outcome = run(SendsConfig);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.status, "STARTING");
    EXPECT_TRUE(hasLine(outcome, "ERR_PIPE nao foi possivel abrir o pipe do app"));
}

// Started through the elevation tool, a run serves the user the tool names
// alone: an application of another account (here root's, while the tool names
// someone else) is never attached to, so its pipe is never reached and
// nothing of its keys is read; a word that names nobody is refused the same.
TEST_F(HelperRunTest, TheElevationToolsUserMustRunTheApplication)
{
    struct Case {
        std::string named;
        int exitCode;
        bool connects;
    };
    const Case cases[] = {
        {std::to_string(::getuid() + 1), 2, false},
        {"12x", 2, false},
        {"", 2, false},
        {" " + std::to_string(::getuid()), 2, false},
        // The application's own user: the run goes on (to the elevation check).
        {std::to_string(::getuid()), 4, true},
    };
    // Stops the accepted case soon after the check under test: it ends with 4, the exit code for
    // missing elevation, which tells it apart from a refused case.
    m_elevated = false;
    for (const Case& c : cases) {
        // The cases share one fixture and one status file. The accepted one moves the word on from
        // STARTING, so it stands after those that expect to find STARTING.
        m_services.invoker.elevationToolUid = c.named;
        const Outcome outcome = run(SendsConfig);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.named;
        EXPECT_EQ(outcome.connected, c.connects) << c.named;
        if (!c.connects) {
            EXPECT_EQ(outcome.status, "STARTING") << c.named;
            EXPECT_TRUE(hasLine(outcome, "ERR_PIPE nao foi possivel abrir o pipe do app")) << c.named;
        }
    }
}

TEST_F(HelperRunTest, ALinkedStatusFileIsRefusedAndItsTargetUntouched)
{
    const std::string target = m_home.home() + "/target";
    TemporaryHome::writeFile(target, "precious");
    // The link lies in the proper run folder under a fitting name, so the link itself is left as
    // the reason to refuse.
    const std::string link = m_home.runFolder() + "/quorvel-helper-2.status";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    m_options.statusFile = link;
    const Outcome outcome = run(SendsNothing);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(hasLine(outcome, "ERR_RUN_DIR status-file recusado"));
    EXPECT_EQ(TemporaryHome::readFile(target), "precious");
}

// A run folder spoilt on the way, or another one named; the one error line
// names the folder refused.
struct RunFolderCase {
    const char* name;
    std::function<void(const TemporaryHome&, HelperOptions&)> spoil;
    // A function because the path depends on the temporary home, which does not exist yet when the
    // table is built.
    std::function<std::string(const TemporaryHome&)> refused;
    std::string reason;
};

// GoogleTest finds this by argument lookup and prints the name; without it a parameter that cannot
// be streamed is shown as raw bytes.
void PrintTo(const RunFolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class HelperRunFolderTest : public HelperRunTest, public testing::WithParamInterface<RunFolderCase> {};

TEST_P(HelperRunFolderTest, ARefusedRunFolderIsNamed)
{
    GetParam().spoil(m_home, m_options);
    const Outcome outcome = run(SendsNothing);
    EXPECT_EQ(outcome.exitCode, 2);
    const std::string line = "ERR_RUN_DIR " + GetParam().refused(m_home) + " recusado (" + GetParam().reason + ")";
    EXPECT_EQ(outcome.errors, std::vector<std::string>{line});
}

std::string productFolderOf(const TemporaryHome& home)
{
    return home.productFolder();
}

// Moves the folder elsewhere in the home and puts a link to it in its place.
void linkInPlace(const TemporaryHome& home, const std::string& folder)
{
    // The contents stay reachable through the link, so opening by path would still succeed and the
    // refusal has to come from noticing the link.
    std::filesystem::rename(folder, home.home() + "/elsewhere");
    std::filesystem::create_directory_symlink(home.home() + "/elsewhere", folder);
}

// The first folder on the way that fails is the one named: with the product folder removed, the
// line names it and not the run folder inside it, and with .local turned into a link, it names
// .local.
INSTANTIATE_TEST_SUITE_P(Table, HelperRunFolderTest,
    testing::Values(
        RunFolderCase{"Missing",
            [](const TemporaryHome& home, HelperOptions&) { std::filesystem::remove_all(home.productFolder()); },
            productFolderOf, "ausente"},
        RunFolderCase{"OpenToOthers",
            [](const TemporaryHome& home, HelperOptions&) { ::chmod(home.runFolder().c_str(), 0755); },
            [](const TemporaryHome& home) { return home.runFolder(); }, "aberto a outros usuarios"},
        RunFolderCase{"ProductFolderIsALink",
            [](const TemporaryHome& home, HelperOptions&) { linkInPlace(home, home.productFolder()); },
            productFolderOf, "nao e pasta ou e link"},
        // Dotfile managers link ~/.local elsewhere; the application names the
        // folder without the link, and sluicer follows none.
        RunFolderCase{"LocalFolderIsALink",
            [](const TemporaryHome& home, HelperOptions&) { linkInPlace(home, home.home() + "/.local"); },
            [](const TemporaryHome& home) { return home.home() + "/.local"; }, "nao e pasta ou e link"},
        RunFolderCase{"StatusFileInAnotherFolder",
            [](const TemporaryHome& home, HelperOptions& options) {
                std::filesystem::create_directory(home.home() + "/other");
                ::chmod((home.home() + "/other").c_str(), 0755);
                // The path climbs out of the run folder, and the refusal names that step as an
                // invalid path. The open mode of the other folder does not show up as the reason,
                // unlike in the next row, which names the folder directly.
                options.statusFile = home.makeRunFile("../other/quorvel-helper-1.status");
            },
            [](const TemporaryHome& home) { return home.runFolder() + "/.."; }, "caminho invalido"},
        RunFolderCase{"StatusFileInAFolderOpenToOthers",
            [](const TemporaryHome& home, HelperOptions& options) {
                const std::string other = home.home() + "/other";
                // create_directory is subject to the umask, which could leave the folder private;
                // the chmod sets the open mode the row depends on.
                std::filesystem::create_directory(other);
                ::chmod(other.c_str(), 0755);
                options.statusFile = other + "/quorvel-helper-1.status";
                TemporaryHome::writeFile(options.statusFile, "STARTING");
            },
            [](const TemporaryHome& home) { return home.home() + "/other"; }, "aberto a outros usuarios"}),
    [](const testing::TestParamInfo<RunFolderCase>& row) { return row.param.name; });

TEST_F(HelperRunTest, RenewalsReachTheTunnelAndAClosedPipeStops)
{
    const Outcome outcome = run([this](int client, HelperRunTest&) {
        // Two lines in one piece: config carries no line feed, so one is put between them and send
        // adds the last. The run has to take the first as its configuration and keep the second
        // for the tunnel.
        send(client, config() + "\n" + RelayFixtures::renewLine({RelayFixtures::exitEntry()}));
        // The pipe is shut down after the renewal has been counted; doing it at once could stop
        // the run before the line was handled.
        while (m_tunnelRecord.renewals.load() == 0)
            std::this_thread::sleep_for(5ms);
        ::shutdown(client, SHUT_RDWR);
    });
    // Losing the application counts as an ordinary stop: exit code 0 and STOPPED, as for a
    // requested one.
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.status, "STOPPED");
    EXPECT_TRUE(hasLine(outcome, "pipe do app fechado"));
    EXPECT_EQ(m_tunnelRecord.renewals.load(), 1);
    EXPECT_EQ(m_tunnelRecord.lastRenewedServer.load(), 1);
    EXPECT_TRUE(m_tunnelRecord.threadsStopped.load());
    EXPECT_TRUE(m_tunnelRecord.closed.load());
}

TEST_F(HelperRunTest, TheEngineLinesNameTheChoice)
{
    m_services.timings.exitRelayWait = 10ms;
    const Outcome divert = run(SendsConfig);
    EXPECT_EQ(divert.errors.front(), "motor: windivert");
}

TEST_F(HelperRunTest, TheFrameLayerIsChosenOnlyByName)
{
    m_services.timings.exitRelayWait = 10ms;
    m_options.engine = "ndis";
    const Outcome frame = run(SendsConfig);
    EXPECT_EQ(frame.errors.front(), "motor: ndis (Windows Packet Filter 2a)");
    EXPECT_EQ(frame.exitCode, 3);
}

// ---- what the engine offers decides how the game's TCP is redirected ----------

constexpr const char* TcpNotArmed = "WARN: modo TCP nao armado; seguindo so com UDP";

struct TcpModeCase {
    const char* name;
    const char* engine; // the command line's, whose engine's capabilities the stand-in offers
    bool withUdpRanges;
    // Anything but Ready makes the TCP capture fail to open; the table uses it for the windivert
    // engine, while its failing ndis rows leave injectionDevice empty.
    CaptureEngine::Status tcpOpening;
    int exitCode;
    std::string settledWord;               // see settledWord()
    std::string finalWord;
    std::vector<std::string> lines;        // beginnings of lines on standard error, in this order
    std::vector<std::string> absentLines;  // beginnings of lines that must not be there
    std::vector<std::string> captures;     // beginnings of the filters opened, in order
    const char* injectionDevice = "";      // the engine's, where the forwarder listens
};

class HelperRunTcpModeTest : public HelperRunTest, public testing::WithParamInterface<TcpModeCase> {
};

bool startsWith(const std::string& line, const std::string& beginning)
{
    // Looks at position 0 alone, so "filter: " is not found inside "tcp filter: " and the two
    // kinds of line stay apart.
    return line.rfind(beginning, 0) == 0;
}

TEST_P(HelperRunTcpModeTest, TheEngineSaysWhenAndHowTheGamesTcpGoesToTheProxy)
{
    const TcpModeCase& c = GetParam();
    m_options.engine = c.engine;
    m_options.tcpRanges = {{443, 443}};
    m_options.tcpQueryPort = 0;
    m_injectionDevice = c.injectionDevice;
    if (!c.withUdpRanges)
        m_options.udpRangesText.reset();
    // EPERM is 1, the code=1 expected after ERR_WINDIVERT_OPEN_TCP; for Ready the member keeps its
    // default.
    if (c.tcpOpening != CaptureEngine::Status::Ready)
        m_tcpOpening = {c.tcpOpening, "iptables", EPERM};
    m_tunnelScript.exitAcknowledges = true;

    std::string settled;
    const Outcome outcome = run([&settled](int client, HelperRunTest& test) {
        send(client, config());
        // Taken before the pipe is shut down, since the stop replaces READY or READY_UDP_ONLY with
        // STOPPED. The script runs on the test's own thread, so settled needs no lock.
        settled = test.settledWord();
        ::shutdown(client, SHUT_RDWR);
    });

    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(settled, c.settledWord);
    EXPECT_EQ(outcome.status, c.finalWord);
    auto next = outcome.errors.begin();
    for (const std::string& line : c.lines) {
        // Each search goes on from the last match, which checks the order while other lines may
        // lie between. The assertion below keeps next off the end for the following round.
        next = std::find_if(next, outcome.errors.end(), [&](const std::string& error) { return startsWith(error, line); });
        ASSERT_NE(next, outcome.errors.end()) << "\"" << line << "\" in order in " << testing::PrintToString(outcome.errors);
    }
    for (const std::string& line : c.absentLines) {
        EXPECT_TRUE(std::none_of(outcome.errors.begin(), outcome.errors.end(),
            [&](const std::string& error) { return startsWith(error, line); }))
            << line;
    }
    const std::vector<CaptureRecord::Capture> captures = m_captures->captures();
    ASSERT_EQ(captures.size(), c.captures.size());
    for (std::size_t i = 0; i < captures.size(); ++i) {
        EXPECT_TRUE(startsWith(captures[i].filter, c.captures[i])) << captures[i].filter;
        EXPECT_FALSE(captures[i].isOpen) << "every capture is closed at the stop";
    }
    if (c.exitCode == 0) {
        // The blanks around the field make it match whole: engine=ndis would not be found in a
        // longer name.
        const bool named = std::any_of(outcome.output.begin(), outcome.output.end(),
            [&](const std::string& line) { return line.find(std::string(" engine=") + c.engine + " ") != std::string::npos; });
        EXPECT_TRUE(named) << testing::PrintToString(outcome.output);
    } else {
        EXPECT_TRUE(outcome.output.empty()) << "no READY";
    }
}

// windivert opens one capture per protocol, TCP after READY, so a refused TCP handle costs TCP
// alone and leaves READY_UDP_ONLY. ndis takes both in one whole capture, so its forwarder has to
// listen before that opens; a refusal turns tcp=1 into tcp=0. Without UDP ranges nothing would
// then be left to capture, so the run ends with 3 before READY and opens none. code=22 is EINVAL,
// seen in the rows that give no injection device.
INSTANTIATE_TEST_SUITE_P(Table, HelperRunTcpModeTest,
    testing::Values(
        TcpModeCase{"OwnHandleArmedAfterReady", "windivert", true, CaptureEngine::Status::Ready, 0, "READY", "STOPPED",
            {"motor: windivert", "filter: ", "tcp filter: ", "TCP redirect armado"}, {TcpNotArmed},
            {"outbound and udp", "ip and tcp"}},
        TcpModeCase{"OwnHandleWithoutUdpRanges", "windivert", false, CaptureEngine::Status::Ready, 0, "READY", "STOPPED",
            {"modo TCP-only (sem ranges UDP) | relay=127.0.0.1:9", "tcp filter: ", "TCP redirect armado"},
            {"filter: ", TcpNotArmed}, {"ip and tcp"}},
        TcpModeCase{"OwnHandleRefusedLeavesUdpAlone", "windivert", true, CaptureEngine::Status::Blocked, 0,
            "READY_UDP_ONLY", "STOPPED", {"filter: ", "tcp filter: ", "ERR_WINDIVERT_OPEN_TCP code=1", TcpNotArmed},
            {"TCP redirect armado"}, {"outbound and udp"}},
        TcpModeCase{"ForwarderArmedBeforeTheCapture", "ndis", true, CaptureEngine::Status::Ready, 0, "READY", "STOPPED",
            {"motor: ndis (Windows Packet Filter 2a)", "tcp filter: ", "tcp: porta de repasse 0.0.0.0:",
                "TCP redirect armado (ndis)"},
            {"filter: ", TcpNotArmed}, {"whole udp=1 tcp=1 relays=1"}, "lo"},
        TcpModeCase{"ForwarderWithoutUdpRanges", "ndis", false, CaptureEngine::Status::Ready, 0, "READY", "STOPPED",
            {"tcp filter: ", "tcp: porta de repasse 0.0.0.0:", "modo TCP-only (sem ranges UDP) | relay=127.0.0.1:9",
                "TCP redirect armado (ndis)"},
            {TcpNotArmed}, {"whole udp=0 tcp=1 relays=1"}, "lo"},
        TcpModeCase{"ForwarderRefusedLeavesUdpAlone", "ndis", true, CaptureEngine::Status::Ready, 0, "READY_UDP_ONLY",
            "STOPPED", {"motor: ndis (Windows Packet Filter 2a)", "tcp filter: ", "ERR_TCP_FORWARDER code=22", TcpNotArmed},
            {"filter: ", "TCP redirect armado"}, {"whole udp=1 tcp=0 relays=1"}},
        TcpModeCase{"ForwarderRefusedWithoutUdpRangesEndsTheRunBeforeReady", "ndis", false, CaptureEngine::Status::Ready,
            3, "ERR_TCP_FORWARDER", "ERR_TCP_FORWARDER",
            {"motor: ndis (Windows Packet Filter 2a)", "ERR_TCP_FORWARDER code=22", TcpNotArmed}, {"modo TCP-only"}, {}}),
    [](const testing::TestParamInfo<TcpModeCase>& row) { return row.param.name; });

} // namespace
