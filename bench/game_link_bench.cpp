#include "ProcessFiller.h"
#include "common/SystemAppClock.h"
#include "gameserver/GameLink.h"
#include "processes/ProgramNameWalk.h"
#include "processes/ProgramNames.h"
#include "processes/TcpConnections.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ProcessCount = 500;
constexpr int ConnectionPairs = 500; // 1000 sockets, all the game's
// The game is this very program, run again under a profile game's name.
constexpr const char* GameName = "cs2";

std::vector<int> g_sockets;

// Loopback connections held by this process: both ends established.
void openConnections()
{
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ::bind(server, reinterpret_cast<const sockaddr*>(&at), sizeof at);
    ::listen(server, ConnectionPairs);
    ::getsockname(server, reinterpret_cast<sockaddr*>(&at), &size);
    for (int i = 0; i < ConnectionPairs; ++i) {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
            break;
        g_sockets.push_back(client);
        g_sockets.push_back(::accept(server, nullptr, nullptr));
    }
    ::close(server);
}

// One tick as the GUI thread runs it, with the live process walk and TCP
// table; a route on with sluicer's UDP game server, so that there is a main
// endpoint, its figures and its history. Probes are not started: their work
// is the pool's, not the tick's.
void gameLinkTick(benchmark::State& state)
{
    const ProcessFiller filler(ProcessCount);
    GameLinkSeams seams;
    seams.inputs = [] {
        GameLinkInputs in;
        in.connected = true;
        in.sessionGame = in.selectedGame = QStringLiteral("Counter-Strike 2");
        in.relayId = 7;
        in.relayPingMs = 20;
        in.relayAvgMs = 22;
        in.captureActive = true;
        in.captureServer = QStringLiteral("198.51.100.7:27020");
        in.stats = {{QStringLiteral("processFilter"), QStringLiteral("on")}, {QStringLiteral("game_rtt"), 41},
                    {QStringLiteral("game_rtt_echo"), 1}};
        return in;
    };
    seams.directProbe = [](const DirectProbeJob&, std::function<void(int)> done) { done(-1); };
    seams.relayProbe = [](int, const QUrl&, std::function<void(int)> done) { done(-1); };
    const SystemAppClock clock;
    GameLink link({}, clock, std::move(seams));
    for (auto _ : state)
        link.tick();
    if (!link.gameRunning())
        state.SkipWithError("the game's process was not found");
    state.counters["sockets"] = static_cast<double>(g_sockets.size());
    state.SetLabel(link.gameSource().toStdString());
}
BENCHMARK(gameLinkTick)->Unit(benchmark::kMillisecond);

// The two reads of a tick alone: the process walk (cold: every process read;
// warm: as a tick walks, names remembered) and the game's table (cold: the
// game's descriptors walked; warm: owners remembered).
void liveProgramNames(benchmark::State& state)
{
    const ProcessFiller filler(ProcessCount);
    std::size_t seen = 0;
    for (auto _ : state)
        seen = platform::listProgramNames().size();
    state.counters["processes"] = static_cast<double>(seen);
}
BENCHMARK(liveProgramNames)->Unit(benchmark::kMillisecond);

void walkProgramNames(benchmark::State& state)
{
    const ProcessFiller filler(ProcessCount);
    platform::ProgramNameWalk walk;
    std::size_t seen = walk.walk().size();
    for (auto _ : state)
        seen = walk.walk().size();
    state.counters["processes"] = static_cast<double>(seen);
}
BENCHMARK(walkProgramNames)->Unit(benchmark::kMillisecond);

void liveEstablishedTable(benchmark::State& state)
{
    const std::vector<std::uint32_t> game{static_cast<std::uint32_t>(::getpid())};
    std::size_t seen = 0;
    for (auto _ : state)
        seen = platform::loadEstablishedTcpConnections(game).connections.size();
    state.counters["connections"] = static_cast<double>(seen);
}
BENCHMARK(liveEstablishedTable)->Unit(benchmark::kMillisecond);

// Argument 1: other hosts only, as the tick reads it (the benchmark's sockets
// are loopback ones, so none is kept); 0: every connection kept.
void readEstablishedTable(benchmark::State& state)
{
    const std::vector<std::uint32_t> game{static_cast<std::uint32_t>(::getpid())};
    const auto peers = state.range(0) == 1 ? platform::ConnectionPeers::OtherHosts : platform::ConnectionPeers::AnyHost;
    platform::EstablishedTcpReader reader("/proc", peers);
    std::size_t seen = reader.read(game).connections.size();
    for (auto _ : state)
        seen = reader.read(game).connections.size();
    state.counters["connections"] = static_cast<double>(seen);
}
BENCHMARK(readEstablishedTable)->ArgName("otherHostsOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Unless this is already the copy named after the game: runs that copy and
// ends with its exit code.
void runAsTheGame(char** argv)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error || self.filename() == GameName)
        return;
    const fs::path folder = fs::temp_directory_path() / ("game-link-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder, error);
    const fs::path copy = folder / GameName;
    fs::copy_file(self, copy, fs::copy_options::overwrite_existing, error);
    if (error)
        return;
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(copy.c_str(), argv);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    fs::remove_all(folder, error);
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

} // namespace

int main(int argc, char** argv)
{
    runAsTheGame(argv);
    QCoreApplication app(argc, argv);
    openConnections();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
