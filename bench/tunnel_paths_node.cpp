// The pieces of the tunnel paths benchmark that are neither sluicer nor the
// probe, one per sub-command, each started by bench/tunnel_paths.sh in the
// network namespace it belongs to:
//
//   relay --role exit|entry --address A.B.C.D --secret-file PATH
//       a relay stand-in on that address; prints "relay <port>", then serves
//       until SIGTERM or SIGINT.
//   config --secret-file PATH --exit A.B.C.D:PORT [--entry A.B.C.D:PORT]...
//       prints the configuration line the application sends sluicer, with
//       tickets from a mint keyed with the relays' secret.
// The relays' secret (hex) comes from a file, never the command line, where
// every user of the machine could read it.
//   app
//       the application's side of sluicer's channels, run as the benchmark's
//       own user: makes the run folder and files below that user's home,
//       listens on the pipe's socket, prints "pid", "pipe", "status",
//       "stats" and "listening" lines, sends the configuration line read
//       from standard input to sluicer once it connects, and waits for
//       SIGTERM or SIGINT. Its pid is sluicer's --parent-pid.
//
// Every sub-command ends with the script that started it (a parent death
// signal), so a killed run leaves no relay or application behind.
#include "RelayStandIn.h"
#include "TicketMint.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

struct Endpoint {
    std::string address;
    std::uint16_t port = 0;
};

std::optional<RelayCrypto::Bytes> fromHex(const std::string& text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    RelayCrypto::Bytes bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0')
            return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return bytes;
}

std::optional<Endpoint> endpointOf(const std::string& text)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const int port = std::atoi(text.c_str() + colon + 1);
    if (port <= 0 || port > 65535)
        return std::nullopt;
    return Endpoint{text.substr(0, colon), static_cast<std::uint16_t>(port)};
}

std::optional<RelayCrypto::Bytes> secretFrom(const std::string& path)
{
    std::ifstream file(path);
    std::string hex;
    if (path.empty() || !(file >> hex))
        return std::nullopt;
    std::optional<RelayCrypto::Bytes> secret = fromHex(hex);
    if (!secret || secret->empty())
        return std::nullopt;
    return secret;
}

// The value after `name`, or empty.
std::string option(const std::vector<std::string>& arguments, const std::string& name)
{
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name)
            return arguments[i + 1];
    }
    return {};
}

std::vector<std::string> options(const std::vector<std::string>& arguments, const std::string& name)
{
    std::vector<std::string> values;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name)
            values.push_back(arguments[i + 1]);
    }
    return values;
}

// SIGTERM and SIGINT as a descriptor; also asks for SIGTERM when the
// starting script dies.
int stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1)
        return -1;
    return ::signalfd(-1, &set, SFD_CLOEXEC);
}

void waitForStop(int signals)
{
    pollfd watched{signals, POLLIN, 0};
    while (signals >= 0 && ::poll(&watched, 1, -1) < 0 && errno == EINTR) {
    }
}

// --- relay ---------------------------------------------------------------------

int runRelay(const std::vector<std::string>& arguments)
{
    const std::string role = option(arguments, "--role");
    const std::optional<RelayCrypto::Bytes> secret = secretFrom(option(arguments, "--secret-file"));
    in_addr address{};
    if ((role != "exit" && role != "entry") || !secret
        || ::inet_pton(AF_INET, option(arguments, "--address").c_str(), &address) != 1) {
        std::cerr << "relay --role exit|entry --address A.B.C.D --secret-file PATH\n";
        return 2;
    }
    const int signals = stopSignals();
    const TicketMint mint(*secret);
    RelayStandIn relay(mint, role == "exit" ? RelayStandIn::Role::Exit : RelayStandIn::Role::Entry, address.s_addr);
    if (relay.port() == 0)
        return 1;
    std::cout << "relay " << relay.port() << std::endl;
    waitForStop(signals);
    return 0;
}

// --- config --------------------------------------------------------------------

std::string relayJson(int serverId, const std::string& role, const Endpoint& at, const TicketMint::Issued& issued)
{
    return "{\"serverId\":" + std::to_string(serverId) + ",\"role\":\"" + role + "\",\"host\":\"" + at.address
        + "\",\"port\":" + std::to_string(at.port) + ",\"sessionId\":\"" + issued.sessionIdHex()
        + "\",\"ticket\":\"" + issued.ticketBase64() + "\",\"sessionKey\":\"" + issued.keyHex()
        + "\",\"expiresInMs\":3600000}";
}

int printConfig(const std::vector<std::string>& arguments)
{
    const std::optional<RelayCrypto::Bytes> secret = secretFrom(option(arguments, "--secret-file"));
    const std::optional<Endpoint> exit = endpointOf(option(arguments, "--exit"));
    if (!secret || !exit) {
        std::cerr << "config --secret-file PATH --exit A.B.C.D:PORT [--entry A.B.C.D:PORT]...\n";
        return 2;
    }
    const TicketMint mint(*secret);
    const std::vector<std::string> entries = options(arguments, "--entry");
    std::string relays = relayJson(1, "exit", *exit, mint.issue(1, 8, 3600));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<Endpoint> entry = endpointOf(entries[i]);
        if (!entry)
            return 2;
        const auto id = static_cast<std::uint32_t>(10 + i);
        relays += "," + relayJson(static_cast<int>(id), "entry", *entry, mint.issue(id, 0, 3600));
    }
    std::cout << "{\"type\":\"config\",\"maxPaths\":" << entries.size() << ",\"relays\":[" << relays << "]}"
              << std::endl;
    return 0;
}

// --- app -----------------------------------------------------------------------

std::string randomHex()
{
    const RelayCrypto::Bytes bytes = RelayCrypto::randomBytes(16);
    std::string hex;
    for (const unsigned char b : bytes) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

std::optional<std::string> makeRunFolder()
{
    const passwd* user = ::getpwuid(::getuid());
    if (!user)
        return std::nullopt;
    std::string path = user->pw_dir;
    for (const char* step : {"/.local", "/share", "/Quorvel", "/run"}) {
        path += step;
        ::mkdir(path.c_str(), 0700);
    }
    if (::chmod(path.c_str(), 0700) != 0)
        return std::nullopt;
    return path;
}

bool writeWhole(const std::string& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    return written;
}

int listenOn(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0
        && (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Connections are taken until a stop signal: each gets the configuration line
// and stays open, as the application's pipe does.
void serveConfiguration(int listener, int signals, const std::string& line)
{
    std::vector<int> clients;
    for (;;) {
        pollfd watched[2] = {{signals, POLLIN, 0}, {listener, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            break;
        if (watched[0].revents != 0)
            break;
        if ((watched[1].revents & POLLIN) == 0)
            continue;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (::send(client, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            std::cerr << "app: the configuration did not go out\n";
        clients.push_back(client);
    }
    for (const int client : clients)
        ::close(client);
}

int runApp()
{
    std::string line;
    if (!std::getline(std::cin, line) || line.empty()) {
        std::cerr << "app: the configuration line comes on standard input\n";
        return 2;
    }
    line += "\n";
    const int signals = stopSignals();
    const std::optional<std::string> run = makeRunFolder();
    if (!run)
        return 1;
    const std::string hex = randomHex();
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = *run + "/quorvel-helper-" + std::to_string(now);
    const int listener = listenOn(*run + "/quorvel-" + hex);
    if (listener < 0 || !writeWhole(base + ".status", "STARTING") || !writeWhole(base + ".stats", ""))
        return 1;
    std::cout << "pid " << ::getpid() << "\npipe \\\\.\\pipe\\quorvel-" << hex << "\nstatus " << base
              << ".status\nstats " << base << ".stats\nlistening" << std::endl;
    serveConfiguration(listener, signals, line);
    ::close(listener);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string command = arguments.empty() ? std::string() : arguments.front();
    if (command == "relay")
        return runRelay(arguments);
    if (command == "config")
        return printConfig(arguments);
    if (command == "app")
        return runApp();
    std::cerr << "usage: " << argv[0] << " relay|config|app ...\n";
    return 2;
}
