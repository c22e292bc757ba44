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
//   exit          end
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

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
            pollfd watched[3] = {{STDIN_FILENO, POLLIN, 0}, {m_listener, POLLIN, 0}, {m_client, 0, 0}};
            if (::poll(watched, 3, -1) < 0 && errno != EINTR)
                return 74;
            if (watched[1].revents & POLLIN)
                accept();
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
        }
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
};

} // namespace

int main()
{
    App app;
    return app.loop();
}
