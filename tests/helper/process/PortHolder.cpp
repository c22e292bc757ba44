// Stands in for a game in the process-matching tests: holds an IPv4 UDP port
// on loopback and a dual-stack IPv6 TCP listener until it is killed.
#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in udpAt{};
    udpAt.sin_family = AF_INET;
    udpAt.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
    udpAt.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int tcp = ::socket(AF_INET6, SOCK_STREAM, 0);
    const int no = 0;
    ::setsockopt(tcp, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    sockaddr_in6 tcpAt{};
    tcpAt.sin6_family = AF_INET6;
    tcpAt.sin6_port = htons(static_cast<std::uint16_t>(std::atoi(argv[2])));
    tcpAt.sin6_addr = in6addr_any;
    if (::bind(udp, reinterpret_cast<sockaddr*>(&udpAt), sizeof udpAt) != 0
        || ::bind(tcp, reinterpret_cast<sockaddr*>(&tcpAt), sizeof tcpAt) != 0 || ::listen(tcp, 1) != 0)
        return 1;
    for (;;)
        ::pause();
}
