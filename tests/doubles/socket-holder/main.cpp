// A program that holds one socket until its standard input closes, for tests
// that look for a process's network use: "udp:<address>" binds a UDP socket
// to that address, "tcp:<address>:<port>" connects to a listener. Prints the
// socket's local port on a line of its own once it holds it.
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int holdUdp(const std::string& address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    if (fd < 0 || ::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        return -1;
    return fd;
}

int holdTcp(const std::string& target)
{
    const std::size_t colon = target.rfind(':');
    if (colon == std::string::npos)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(std::atoi(target.c_str() + colon + 1)));
    if (fd < 0 || ::inet_pton(AF_INET, target.substr(0, colon).c_str(), &at.sin_addr) != 1
        || ::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        return -1;
    return fd;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    const std::string what = argv[1];
    int fd = -1;
    if (what.starts_with("udp:"))
        fd = holdUdp(what.substr(4));
    else if (what.starts_with("tcp:"))
        fd = holdTcp(what.substr(4));
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 1;
    std::printf("%u\n", ntohs(local.sin_port));
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    ::close(fd);
    return 0;
}
