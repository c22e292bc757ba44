// A game for the namespace tests, copied under a game's name (or another
// program's) so that process matching sees a real executable: UDP from one
// bound port and TCP connections, as told on standard input. Ends when its
// standard input closes.
//
//   quorvel-game-standin <udp port>
//
// Prints "ready" once the port is bound. Commands, one a line:
//   send <address> <port> <first> <count> <tag>
//                  the datagrams "<tag>-<n>" for n from first on
//   connect <address> <port>
//                  opens TCP connection number k (1, 2, ...); prints
//                  "tcp <k> connected <local port>" or "tcp <k> failed <errno>"
//   write <k> <text>
//                  sends the text and a line feed on connection k
// Prints "udp <address>:<port> <payload>" for every datagram that arrives,
// "tcp <k> got <line>" for every line, and "tcp <k> ended <errno>" (0 for an
// orderly close) when a connection ends or a write fails.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ConnectWaitSeconds = 5;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

sockaddr_in endpoint(const std::string& address, int port)
{
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    return at;
}

std::string endpointText(const sockaddr_in& at)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &at.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(at.sin_port));
}

class Game {
public:
    explicit Game(int udpPort)
        : m_udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(static_cast<std::uint16_t>(udpPort));
        if (::bind(m_udp, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
            std::exit(1);
        say("ready");
    }

    int loop()
    {
        std::string input;
        for (;;) {
            std::vector<pollfd> watched = {{STDIN_FILENO, POLLIN, 0}, {m_udp, POLLIN, 0}};
            std::vector<int> numbers;
            for (const auto& [number, connection] : m_connections) {
                watched.push_back({connection.fd, POLLIN, 0});
                numbers.push_back(number);
            }
            if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
                return 2;
            if (watched[1].revents & POLLIN)
                receiveDatagram();
            for (std::size_t i = 2; i < watched.size(); ++i) {
                if (watched[i].revents != 0)
                    receiveTcp(numbers[i - 2]);
            }
            if (!(watched[0].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return 0;
            input.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                handle(input.substr(0, end));
                input.erase(0, end + 1);
            }
        }
    }

private:
    struct Connection {
        int fd = -1;
        std::string received;
    };

    void handle(const std::string& command)
    {
        std::istringstream words(command);
        std::string verb;
        words >> verb;
        if (verb == "send") {
            std::string address, tag;
            int port = 0, first = 0, count = 0;
            words >> address >> port >> first >> count >> tag;
            send(endpoint(address, port), first, count, tag);
        } else if (verb == "connect") {
            std::string address;
            int port = 0;
            words >> address >> port;
            connect(endpoint(address, port));
        } else if (verb == "write") {
            int number = 0;
            words >> number;
            std::string text;
            std::getline(words >> std::ws, text);
            write(number, text + "\n");
        }
    }

    void send(const sockaddr_in& to, int first, int count, const std::string& tag)
    {
        for (int n = first; n < first + count; ++n) {
            const std::string payload = tag + "-" + std::to_string(n);
            ::sendto(m_udp, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }

    void receiveDatagram()
    {
        char buffer[65536];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got = ::recvfrom(m_udp, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (got >= 0)
            say("udp " + endpointText(from) + " " + std::string(buffer, static_cast<std::size_t>(got)));
    }

    void connect(const sockaddr_in& to)
    {
        const int number = ++m_lastNumber;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval wait{ConnectWaitSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
            say("tcp " + std::to_string(number) + " failed " + std::to_string(errno));
            ::close(fd);
            return;
        }
        sockaddr_in local{};
        socklen_t size = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
        m_connections[number].fd = fd;
        say("tcp " + std::to_string(number) + " connected " + std::to_string(ntohs(local.sin_port)));
    }

    void write(int number, const std::string& text)
    {
        const auto found = m_connections.find(number);
        if (found == m_connections.end())
            return;
        if (::send(found->second.fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
            end(number, errno);
    }

    void receiveTcp(int number)
    {
        Connection& connection = m_connections.at(number);
        char buffer[4096];
        const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            end(number, got == 0 ? 0 : errno);
            return;
        }
        connection.received.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t at; (at = connection.received.find('\n')) != std::string::npos;) {
            say("tcp " + std::to_string(number) + " got " + connection.received.substr(0, at));
            connection.received.erase(0, at + 1);
        }
    }

    void end(int number, int error)
    {
        ::close(m_connections.at(number).fd);
        m_connections.erase(number);
        say("tcp " + std::to_string(number) + " ended " + std::to_string(error));
    }

    int m_udp;
    int m_lastNumber = 0;
    std::map<int, Connection> m_connections;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    Game game(std::atoi(argv[1]));
    return game.loop();
}
