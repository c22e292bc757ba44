#pragma once

// sluicer's whole data path, end to end: the real program as root on the game
// host of a GameNetwork, started by the stand-in application (run as a user
// made for the test, as the application would run), with copies of a small
// game program named like a game and like something else. Each case runs
// under a capture engine of its fixture's choosing.
#include "GameNetwork.h"
#include "SluicerProcesses.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace datapath {

using namespace sluicerprocesses;

// A StatLine's words, keyed by what stands before "=".
using StatFields = std::map<std::string, std::string>;

inline StatFields statFields(const std::string& line)
{
    StatFields fields;
    std::istringstream words(line.substr(line.rfind("STAT ", 0) == 0 ? 5 : 0));
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos)
            fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return fields;
}

inline std::string endpointText(const char* address, std::uint16_t port)
{
    return std::string(address) + ":" + std::to_string(port);
}

// The engines every case runs under, as sluicer's --engine names them: the
// divert layer (what "auto" takes on Linux) and the frame layer.
inline auto engines()
{
    return testing::Values(std::string("windivert"), std::string("ndis"));
}

inline std::string engineTitle(const std::string& engine)
{
    return engine == "ndis" ? "FrameLayer" : engine == "windivert" ? "DivertLayer" : "Auto";
}

// Lines of `text` that contain `part`.
inline std::string linesWith(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    std::string found;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(part) != std::string::npos)
            found += line + "\n";
    }
    return found;
}

const std::string ServerTcpPort = endpointText(GameNetwork::Server, GameNetwork::TcpPort);

// The exit relay's address and any port: where tunnelled datagrams come from.
inline bool fromExitRelay(const std::string& source)
{
    return source.starts_with(std::string(GameNetwork::ExitRelay) + ":");
}

inline std::string gameHostPort(const std::string& port)
{
    return std::string(GameNetwork::GameHost) + ":" + port;
}

class DataPathFixture : public testing::Test {
protected:
    static constexpr std::uint16_t GameUdpPort = 40000;
    static constexpr std::uint16_t StrangerUdpPort = 40001;
    static constexpr const char* UdpRanges = "27015-27030";
    static constexpr const char* ProxyPort = "51821";
    static constexpr const char* QueryPort = "51822";

    // Without an engine sluicer is started as the application starts it,
    // with no --engine.
    DataPathFixture() = default;
    explicit DataPathFixture(std::string engine)
        : m_engine(std::move(engine))
    {
    }

    bool isFrameEngine() const { return m_engine == "ndis"; }

    void SetUp() override
    {
        ASSERT_EQ(::geteuid(), 0U) << "sluicer runs as root, in network namespaces the test makes";
        ASSERT_TRUE(m_user.exists()) << "useradd failed";
        ASSERT_TRUE(m_network.isValid()) << "the namespaces, links or stand-ins could not be made";
        ASSERT_TRUE(m_programs.isValid());
        m_sluicerProgram = m_programs.copy(SLUICER, "sluicer");
        m_appProgram = m_programs.copy(STAND_IN_APP, "stand-in-app");
        m_gameProgram = m_programs.copy(GAME_STAND_IN, gameName());
        m_strangerProgram = m_programs.copy(GAME_STAND_IN, strangerName());
        ASSERT_FALSE(m_sluicerProgram.empty() || m_appProgram.empty() || m_gameProgram.empty()
            || m_strangerProgram.empty());
    }

    // The game and a stranger are copies of one program, told apart by their
    // names alone: the selector matches the game's ("arena<pid>-win64") and not
    // the stranger's ("arena<pid>x"). The test's pid keeps games of tests that
    // run beside this one out of its process matching.
    static std::string gameName() { return "arena" + std::to_string(::getpid()) + "-win64"; }
    static std::string strangerName() { return "arena" + std::to_string(::getpid()) + "x"; }
    static std::string processSelector() { return "Arena" + std::to_string(::getpid()) + ".exe"; }

    // A copy of the game program on the game host, as the test user (or as
    // `account`), bound to its UDP port and waiting for commands.
    std::unique_ptr<Program> startGameProgram(const std::string& program, std::uint16_t udpPort,
        const TestUser* account = nullptr)
    {
        auto started = std::make_unique<Program>(std::vector<std::string>{program, std::to_string(udpPort)},
            onGameHost(m_programs.path() + "/" + std::to_string(udpPort) + "-errors", account));
        EXPECT_EQ(started->lines().next(), "ready") << "the game program did not start";
        return started;
    }
    std::unique_ptr<Program> startGame() { return startGameProgram(m_gameProgram, GameUdpPort); }
    std::unique_ptr<Program> startStranger() { return startGameProgram(m_strangerProgram, StrangerUdpPort); }

    // The application on the game host, listening on its pipe.
    void startApp()
    {
        m_app = std::make_unique<StandInApp>(m_appProgram, onGameHost(m_programs.path() + "/app-errors"));
        ASSERT_TRUE(m_app->isListening()) << "the stand-in application did not start";
    }

    // The application's TCP proxy on the game host's loopback.
    void startProxy()
    {
        if (!m_app) {
            ASSERT_NO_FATAL_FAILURE(startApp());
        }
        m_app->tell(std::string("proxy ") + ProxyPort + " " + QueryPort);
        EXPECT_EQ(m_app->lines().nextStartingWith("proxy "), "proxy listening");
    }

    // sluicer for a new session, with the application's arguments and
    // `options`, as root on the game host; returns once it reported READY.
    // The configuration goes out only once this sluicer connected, as the
    // application answers it: told earlier, it would go to whatever
    // connection the application still holds, and a run killed a moment ago
    // keeps its end open for as long as anything it forked has not yet ended.
    void startSluicer(const std::vector<std::string>& options)
    {
        if (!m_app) {
            ASSERT_NO_FATAL_FAILURE(startApp());
        }
        std::vector<std::string> arguments = m_app->sluicerArguments(m_sluicerProgram);
        arguments.insert(arguments.begin() + 1, options.begin(), options.end());
        if (!m_engine.empty())
            arguments.insert(arguments.begin() + 1, {"--engine", m_engine});
        m_sluicer = std::make_unique<Program>(arguments, Placement{m_network.gameHost(), std::nullopt, errorFile()});
        ASSERT_EQ(m_app->lines().nextStartingWith("connected"), "connected") << sluicerErrors();
        m_app->tell("send " + m_network.configLine());
        ASSERT_EQ(m_sluicer->lines().next(), "READY") << sluicerErrors();
    }

    // sluicer with `options`, which redirect TCP, once the redirect is armed.
    void startSluicerWithRedirect(const std::vector<std::string>& options)
    {
        ASSERT_NO_FATAL_FAILURE(startProxy());
        ASSERT_NO_FATAL_FAILURE(startSluicer(options));
        ASSERT_NO_FATAL_FAILURE(awaitTcpRedirectArmed());
    }

    // Until the started sluicer says its TCP redirect is armed.
    void awaitTcpRedirectArmed() const
    {
        // The frame engine arms it before READY and says so with its name.
        const std::string armed = isFrameEngine() ? "TCP redirect armado (ndis)\n" : "TCP redirect armado\n";
        ASSERT_TRUE(waitUntil([this, &armed] {
            const std::string errors = sluicerErrors();
            return errors.find(armed) != std::string::npos
                || errors.find("WARN: modo TCP nao armado") != std::string::npos;
        })) << sluicerErrors();
        ASSERT_NE(sluicerErrors().find(armed), std::string::npos) << sluicerErrors();
    }

    // Connection `number` of a game program, opened to the server's TCP
    // port; its local port.
    std::string connect(Program& game, int number)
    {
        game.tell(std::string("connect ") + GameNetwork::Server + " " + std::to_string(GameNetwork::TcpPort));
        const std::string prefix = "tcp " + std::to_string(number) + " ";
        const std::optional<std::string> line = game.lines().nextStartingWith(prefix);
        EXPECT_TRUE(line && line->starts_with(prefix + "connected ")) << line.value_or("no answer");
        return line ? line->substr(line->rfind(' ') + 1) : std::string();
    }

    // A new connection of the game ends at the proxy, which learns the
    // server's address and port, and talks only to the proxy. The frame
    // layer's connections come to the proxy from the forwarder, not from the
    // game's port, so there only the query's answer is the game's.
    void expectThroughTheProxy(Program& game, int number)
    {
        const std::string port = connect(game, number);
        const std::optional<std::string> proxied = m_app->lines().nextStartingWith("proxied ");
        if (isFrameEngine()) {
            EXPECT_TRUE(proxied && proxied->ends_with(" " + ServerTcpPort)) << proxied.value_or("none") << "\n"
                                                                            << sluicerErrors();
        } else {
            EXPECT_EQ(proxied, "proxied " + port + " " + ServerTcpPort) << sluicerErrors();
        }
        const std::string tcp = "tcp " + std::to_string(number);
        game.tell("write " + std::to_string(number) + " hello");
        EXPECT_EQ(game.lines().nextStartingWith(tcp + " "), tcp + " got hello") << "the proxy echoes";
        for (const std::string& peer : m_network.server().connections())
            EXPECT_NE(peer, gameHostPort(port)) << "the server was reached directly";
    }

    // Where the server got the line from, as often as it got it.
    std::vector<std::string> sourcesOfLine(const std::string& line) const
    {
        std::vector<std::string> sources;
        for (const GameServer::Arrival& arrival : m_network.server().lines()) {
            if (arrival.payload == line)
                sources.push_back(arrival.from);
        }
        return sources;
    }

    // The arguments of a UDP session for the game.
    static std::vector<std::string> udpOptions()
    {
        return {"--ranges", UdpRanges, "--process", processSelector()};
    }

    // The first StatLine that sluicer writes from now on, after everything
    // the test has seen happen, that `complete` accepts; the last one within
    // the time allowed when none does. sluicer gathers a line's figures before
    // it writes it out, so the first line after now may hold figures gathered
    // before what the test saw: a test that reads a figure the data path has
    // only just counted names it in `complete`.
    StatFields statLineFromNow(const std::function<bool(StatFields&)>& complete = {})
    {
        while (m_sluicer->lines().next(0ms)) {
        }
        const auto deadline = std::chrono::steady_clock::now() + ProcessLimit;
        std::optional<StatFields> last;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const std::optional<std::string> line = m_sluicer->lines().nextStartingWith("STAT ", left);
            if (!line)
                break;
            last = statFields(*line);
            if (!complete || complete(*last))
                break;
        }
        EXPECT_TRUE(last) << "no StatLine; sluicer wrote: " << sluicerErrors();
        return last.value_or(StatFields());
    }

    std::string sluicerErrors() const { return readWholeFile(errorFile()); }
    static std::string chainPrefixOf(pid_t pid) { return "sluicer-" + std::to_string(pid) + "-"; }

    // What the run of `pid` holds on the game host: its chains in the mangle
    // table, or its redirect filters (their cookie names it) and its devices.
    std::string captureStateOf(pid_t pid) const
    {
        if (!isFrameEngine())
            return linesWith(m_network.gameHostMangleTable(), chainPrefixOf(pid));
        return linesWith(egressFilters(), "cookie " + frameCookieOf(pid))
            + linesWith(gameHostLinks(), "slf" + std::to_string(pid));
    }

    // Whatever any run of sluicer holds on the game host: chains, or the
    // clsact qdisc, filters and devices of the frame layer.
    std::string captureState() const
    {
        return linesWith(m_network.gameHostMangleTable(), "sluicer-") + linesWith(gameHostQdiscs(), "clsact")
            + egressFilters() + linesWith(gameHostLinks(), ": slf");
    }

    std::string gameHostTool(const std::vector<std::string>& arguments) const
    {
        return m_network.namespaces().exec(GameNetwork::GameRole, arguments).output;
    }
    std::string egressFilters() const
    {
        return gameHostTool({"/usr/sbin/tc", "filter", "show", "dev", "vrouter", "egress"});
    }
    std::string gameHostQdiscs() const { return gameHostTool({"/usr/sbin/tc", "qdisc", "show", "dev", "vrouter"}); }
    std::string gameHostLinks() const { return gameHostTool({"/usr/sbin/ip", "-o", "link", "show"}); }

    // The cookie of the frame layer's redirects as tc prints it: a mark, then
    // the owner's pid in the machine's order.
    static std::string frameCookieOf(pid_t pid)
    {
        const auto owner = static_cast<std::uint32_t>(pid);
        unsigned char bytes[4];
        std::memcpy(bytes, &owner, sizeof bytes);
        std::ostringstream text;
        text << "736c6631" << std::hex << std::setfill('0');
        for (const unsigned char byte : bytes)
            text << std::setw(2) << static_cast<unsigned>(byte);
        return text.str();
    }

    // sluicer's children (the frame layer's deadman), killed outright.
    void killSluicersChildren() const
    {
        const pid_t pid = m_sluicer->process().pid();
        std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        for (pid_t child = 0; children >> child;)
            ::kill(child, SIGKILL);
    }

    // Where each datagram with the payload arrived from, as the server saw it
    // on `port`, in order.
    std::vector<std::string> sourcesOf(std::uint16_t port, const std::string& payload) const
    {
        std::vector<std::string> sources;
        for (const GameServer::Arrival& arrival : m_network.server().datagrams(port)) {
            if (arrival.payload == payload)
                sources.push_back(arrival.from);
        }
        return sources;
    }

    // Waits until the server has seen the payload on `port`; where it came from.
    std::string awaitDatagram(std::uint16_t port, const std::string& payload) const
    {
        std::vector<std::string> sources;
        waitUntil([&] { return !(sources = sourcesOf(port, payload)).empty(); });
        return sources.empty() ? std::string("(never arrived)") : sources.front();
    }

    Placement onGameHost(const std::string& errors, const TestUser* account = nullptr) const
    {
        const TestUser& runner = account != nullptr ? *account : m_user;
        return {m_network.gameHost(), std::make_pair(runner.uid(), runner.gid()), errors};
    }
    std::string errorFile() const { return m_programs.path() + "/sluicer-errors"; }

    std::string m_engine;
    // Destroyed from the bottom up: the processes first, the namespaces and
    // the user after them.
    TestUser m_user;
    GameNetwork m_network;
    ProgramFolder m_programs;
    std::string m_sluicerProgram;
    std::string m_appProgram;
    std::string m_gameProgram;
    std::string m_strangerProgram;
    std::unique_ptr<StandInApp> m_app;
    std::unique_ptr<Program> m_sluicer;
};

} // namespace datapath
