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
//   flood <address> <port> <milliseconds>
//                  the datagrams "flood-<n>" as fast as they go, for that
//                  long; prints "flooded <count>" at the end
//   echo <address> <port> <sequence>
//                  a latency echo request with that sequence number, from
//                  the same port as the datagrams
//   connect <address> <port>
//                  opens TCP connection number k (1, 2, ...); prints
//                  "tcp <k> connected <local port>" or "tcp <k> failed <errno>"
//   write <k> <text>
//                  sends the text and a line feed on connection k
//   bulk <k> <bytes>
//                  sends that many more bytes of a fixed pattern on
//                  connection k without waiting, and expects them back from
//                  an echo (the counts below run over all of them)
//   pause <k>, resume <k>
//                  stops and restarts reading connection k
//   shut <k>       closes connection k
// Prints "echo <address>:<port> <sequence>" for every echo reply and
// "udp <address>:<port> <payload>" for every other datagram that arrives
// (one longer than LongestShown bytes as "udp <address>:<port> <length>
// bytes <payload up to its first dot>"),
// "tcp <k> got <line>" for every line, and "tcp <k> ended <errno>" (0 for an
// orderly close) when a connection ends or a write fails. In bulk: "tcp <k>
// sent <n>" once all is sent; "tcp <k> stalled <n>" when sending made no
// progress for a second while reading is paused (n bytes sent by then);
// "tcp <k> echoed <n>" once all came back intact, "tcp <k> corrupt <offset>"
// at the first byte that differs.
#include "EchoDatagrams.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <algorithm>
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
constexpr auto StallTime = std::chrono::milliseconds(1000);
constexpr int BulkPollMs = 100;
constexpr std::size_t BulkChunk = 65536;
constexpr std::size_t LongestShown = 512;

using Clock = std::chrono::steady_clock;

unsigned char patternByte(std::uint64_t offset)
{
    return static_cast<unsigned char>((offset % 251) ^ (offset >> 12));
}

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
            bool isSending = false;
            for (const auto& [number, connection] : m_connections) {
                const bool hasMore = connection.bulk && connection.sent < connection.total;
                isSending = isSending || hasMore;
                const short events = static_cast<short>((connection.paused ? 0 : POLLIN) | (hasMore ? POLLOUT : 0));
                watched.push_back({connection.fd, events, 0});
                numbers.push_back(number);
            }
            if (::poll(watched.data(), watched.size(), isSending ? BulkPollMs : -1) < 0 && errno != EINTR)
                return 2;
            if (watched[1].revents & POLLIN)
                receiveDatagram();
            for (std::size_t i = 2; i < watched.size(); ++i) {
                if (watched[i].revents & POLLOUT)
                    sendBulk(numbers[i - 2]);
                if ((watched[i].revents & ~POLLOUT) != 0 && m_connections.count(numbers[i - 2]) == 1)
                    receiveTcp(numbers[i - 2]);
            }
            reportStalls();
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
        bool paused = false;
        bool bulk = false;
        bool stallReported = false;
        bool corrupt = false;
        std::uint64_t total = 0;
        std::uint64_t sent = 0;
        std::uint64_t echoed = 0;
        Clock::time_point lastSent;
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
        } else if (verb == "flood") {
            std::string address;
            int port = 0, milliseconds = 0;
            words >> address >> port >> milliseconds;
            flood(endpoint(address, port), std::chrono::milliseconds(milliseconds));
        } else if (verb == "echo") {
            std::string address;
            int port = 0;
            std::uint32_t sequence = 0;
            words >> address >> port >> sequence;
            sendEcho(endpoint(address, port), sequence);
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
        } else if (verb == "bulk") {
            int number = 0;
            std::uint64_t bytes = 0;
            words >> number >> bytes;
            startBulk(number, bytes);
        } else if (verb == "pause" || verb == "resume" || verb == "shut") {
            int number = 0;
            words >> number;
            const auto found = m_connections.find(number);
            if (found == m_connections.end())
                return;
            if (verb == "shut") {
                ::close(found->second.fd);
                m_connections.erase(found);
            } else {
                found->second.paused = verb == "pause";
            }
        }
    }

    void startBulk(int number, std::uint64_t bytes)
    {
        const auto found = m_connections.find(number);
        if (found == m_connections.end())
            return;
        Connection& connection = found->second;
        ::fcntl(connection.fd, F_SETFL, ::fcntl(connection.fd, F_GETFL) | O_NONBLOCK);
        connection.bulk = true;
        connection.total += bytes;
        connection.lastSent = Clock::now();
        sendBulk(number);
    }

    void sendBulk(int number)
    {
        Connection& connection = m_connections.at(number);
        unsigned char chunk[BulkChunk];
        while (connection.sent < connection.total) {
            const std::size_t size = static_cast<std::size_t>(
                std::min<std::uint64_t>(BulkChunk, connection.total - connection.sent));
            for (std::size_t i = 0; i < size; ++i)
                chunk[i] = patternByte(connection.sent + i);
            const ssize_t n = ::send(connection.fd, chunk, size, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return;
                end(number, n < 0 ? errno : 0);
                return;
            }
            connection.sent += static_cast<std::uint64_t>(n);
            connection.lastSent = Clock::now();
        }
        say("tcp " + std::to_string(number) + " sent " + std::to_string(connection.sent));
    }

    void reportStalls()
    {
        for (auto& [number, connection] : m_connections) {
            if (connection.bulk && connection.paused && !connection.stallReported && connection.sent < connection.total
                && Clock::now() - connection.lastSent >= StallTime) {
                connection.stallReported = true;
                say("tcp " + std::to_string(number) + " stalled " + std::to_string(connection.sent));
            }
        }
    }

    void checkEcho(int number, const char* bytes, std::size_t count)
    {
        Connection& connection = m_connections.at(number);
        for (std::size_t i = 0; i < count && !connection.corrupt; ++i) {
            if (static_cast<unsigned char>(bytes[i]) != patternByte(connection.echoed + i)) {
                connection.corrupt = true;
                say("tcp " + std::to_string(number) + " corrupt " + std::to_string(connection.echoed + i));
            }
        }
        connection.echoed += count;
        if (!connection.corrupt && connection.echoed == connection.total)
            say("tcp " + std::to_string(number) + " echoed " + std::to_string(connection.echoed));
    }

    void send(const sockaddr_in& to, int first, int count, const std::string& tag)
    {
        for (int n = first; n < first + count; ++n) {
            const std::string payload = tag + "-" + std::to_string(n);
            ::sendto(m_udp, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }

    void flood(const sockaddr_in& to, std::chrono::milliseconds length)
    {
        const Clock::time_point end = Clock::now() + length;
        std::uint64_t count = 0;
        while (Clock::now() < end) {
            const std::string payload = "flood-" + std::to_string(count++);
            ::sendto(m_udp, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        say("flooded " + std::to_string(count));
    }

    void sendEcho(const sockaddr_in& to, std::uint32_t sequence)
    {
        const echodatagrams::Datagram request = echodatagrams::request(sequence);
        ::sendto(m_udp, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    void receiveDatagram()
    {
        char buffer[65536];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got = ::recvfrom(m_udp, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (got < 0)
            return;
        const auto sequence
            = echodatagrams::replySequence(reinterpret_cast<const unsigned char*>(buffer), static_cast<std::size_t>(got));
        if (sequence) {
            say("echo " + endpointText(from) + " " + std::to_string(*sequence));
            return;
        }
        const std::string payload(buffer, static_cast<std::size_t>(got));
        if (payload.size() <= LongestShown)
            say("udp " + endpointText(from) + " " + payload);
        else
            say("udp " + endpointText(from) + " " + std::to_string(payload.size()) + " bytes "
                + payload.substr(0, payload.find('.')));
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
        char buffer[65536];
        const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            end(number, got == 0 ? 0 : errno);
            return;
        }
        if (connection.bulk) {
            checkEcho(number, buffer, static_cast<std::size_t>(got));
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
