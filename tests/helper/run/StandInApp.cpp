// The application's side of sluicer's channels, for the harness: run as the
// test user, it creates the run folder and run files below that user's home,
// listens on the pipe's socket and writes the lines it is told to. It is what
// the application will do, reduced to what sluicer sees.
//
// Prints, one per line: "pid <pid>", "pipe <name>", "status <path>",
// "stats <path>", "listening"; later "connected" when sluicer connects.
// Commands on standard input, one per line:
//   send <line>   queue the line; it is written once sluicer is connected
//   stop          write "STOP" into the status file
//   close         close the pipe (connection and listener)
//   proxy <port> <query port>
//                 the application's TCP proxy, reduced to what sluicer's
//                 redirect meets: listens on 127.0.0.1 at <port> ("proxy
//                 listening" or "proxy failed <errno>"); for every connection
//                 asks sluicer's query server on 127.0.0.1 at <query port>
//                 where it was going and prints "proxied <peer port>
//                 <address>:<port>" ("proxied <peer port> unknown" for six
//                 zero bytes or no answer), then echoes what it receives
//   reset-proxied reset every proxied connection, as the proxy does when a
//                 relay stalls mid-frame
//   exit          end
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int QueryWaitSeconds = 2;

std::string randomHex()
{
    unsigned char bytes[16] = {};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::read(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes))
        std::exit(70);
    ::close(fd);
    std::string hex;
    for (const unsigned char b : bytes) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

std::string makeRunFolder()
{
    const passwd* user = ::getpwuid(::getuid());
    if (!user)
        std::exit(71);
    std::string path = user->pw_dir;
    for (const char* step : {"/.local", "/share", "/Quorvel", "/run"}) {
        path += step;
        ::mkdir(path.c_str(), 0700);
    }
    ::chmod(path.c_str(), 0700);
    return path;
}

void writeWhole(const std::string& path, const std::string& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, content.data(), content.size());
    ::close(fd);
}

int listenOn(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        std::exit(72);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)
        std::exit(73);
    return fd;
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A TCP listener on 127.0.0.1 at `port`, or -errno.
int listenOnLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = loopback(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        const int error = errno;
        ::close(fd);
        return -error;
    }
    return fd;
}

// What sluicer's query server says about the connection from `peerPort`:
// "a.b.c.d:port", or "unknown".
std::string originalDestination(std::uint16_t queryPort, std::uint16_t peerPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval wait{QueryWaitSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const sockaddr_in server = loopback(queryPort);
    const unsigned char request[2] = {static_cast<unsigned char>(peerPort >> 8), static_cast<unsigned char>(peerPort)};
    unsigned char answer[6] = {};
    std::size_t received = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0
        && ::send(fd, request, sizeof request, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request)) {
        for (ssize_t got; received < sizeof answer
             && (got = ::recv(fd, answer + received, sizeof answer - received, 0)) > 0;)
            received += static_cast<std::size_t>(got);
    }
    ::close(fd);
    const unsigned port = (unsigned{answer[4]} << 8) | answer[5];
    if (received < sizeof answer || port == 0 || (answer[0] | answer[1] | answer[2] | answer[3]) == 0)
        return "unknown";
    return std::to_string(answer[0]) + "." + std::to_string(answer[1]) + "." + std::to_string(answer[2]) + "."
        + std::to_string(answer[3]) + ":" + std::to_string(port);
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class App {
public:
    App()
    {
        const std::string run = makeRunFolder();
        const std::string hex = randomHex();
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch()).count();
        const std::string base = run + "/quorvel-helper-" + std::to_string(now);
        m_status = base + ".status";
        writeWhole(m_status, "STARTING");
        writeWhole(base + ".stats", "");
        m_listener = listenOn(run + "/quorvel-" + hex);
        say("pid " + std::to_string(::getpid()));
        say("pipe \\\\.\\pipe\\quorvel-" + hex);
        say("status " + m_status);
        say("stats " + base + ".stats");
        say("listening");
    }

    int loop()
    {
        std::string input;
        for (;;) {
            std::vector<pollfd> watched
                = {{STDIN_FILENO, POLLIN, 0}, {m_listener, POLLIN, 0}, {m_client, 0, 0}, {m_proxy, POLLIN, 0}};
            for (const int connection : m_proxied)
                watched.push_back({connection, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
                return 74;
            if (watched[1].revents & POLLIN)
                accept();
            else if (watched[2].revents & (POLLHUP | POLLERR))
                dropClient();
            if (watched[3].revents & POLLIN)
                acceptProxied();
            for (std::size_t i = 4; i < watched.size(); ++i) {
                if (watched[i].revents != 0)
                    echo(watched[i].fd);
            }
            if (!(watched[0].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[65536];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return 0;
            input.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                const std::string command = input.substr(0, end);
                input.erase(0, end + 1);
                if (command == "exit")
                    return 0;
                handle(command);
            }
        }
    }

private:
    void accept()
    {
        m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        // Queued lines first: once "connected" is read, they are in sluicer's socket.
        flush();
        say("connected");
    }

    void handle(const std::string& command)
    {
        if (command.rfind("send ", 0) == 0) {
            m_queue.push_back(command.substr(5) + "\n");
            flush();
        } else if (command == "stop") {
            writeWhole(m_status, "STOP");
        } else if (command == "close") {
            ::close(m_client);
            ::close(m_listener);
            m_client = -1;
            m_listener = -1;
        } else if (command.rfind("proxy ", 0) == 0) {
            startProxy(command.substr(6));
        } else if (command == "reset-proxied") {
            resetProxied();
        }
    }

    void resetProxied()
    {
        const linger now{1, 0};
        for (const int connection : m_proxied) {
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &now, sizeof now);
            ::close(connection);
        }
        m_proxied.clear();
    }

    // A sluicer that went away leaves the connection hung up; the next one
    // is accepted afresh.
    void dropClient()
    {
        ::close(m_client);
        m_client = -1;
    }

    void startProxy(const std::string& ports)
    {
        const std::size_t blank = ports.find(' ');
        const int port = std::atoi(ports.c_str());
        const int queryPort = blank == std::string::npos ? 0 : std::atoi(ports.c_str() + blank + 1);
        if (port <= 0 || port > 65535 || queryPort <= 0 || queryPort > 65535) {
            say("proxy failed " + std::to_string(EINVAL));
            return;
        }
        m_queryPort = static_cast<std::uint16_t>(queryPort);
        const int listener = listenOnLoopback(static_cast<std::uint16_t>(port));
        if (listener < 0) {
            say("proxy failed " + std::to_string(-listener));
            return;
        }
        m_proxy = listener;
        say("proxy listening");
    }

    void acceptProxied()
    {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        const int connection = ::accept4(m_proxy, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
        if (connection < 0)
            return;
        const std::uint16_t peerPort = ntohs(peer.sin_port);
        say("proxied " + std::to_string(peerPort) + " " + originalDestination(m_queryPort, peerPort));
        m_proxied.push_back(connection);
    }

    void echo(int connection)
    {
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got > 0 && ::send(connection, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) == got)
            return;
        ::close(connection);
        std::erase(m_proxied, connection);
    }

    void flush()
    {
        while (m_client >= 0 && !m_queue.empty()) {
            const std::string& line = m_queue.front();
            if (::send(m_client, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
                return;
            m_queue.pop_front();
        }
    }

    std::string m_status;
    int m_listener = -1;
    int m_client = -1;
    std::deque<std::string> m_queue;
    int m_proxy = -1;
    std::uint16_t m_queryPort = 0;
    std::vector<int> m_proxied;
};

} // namespace

int main()
{
    App app;
    return app.loop();
}
