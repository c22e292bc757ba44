// libFuzzer target: the query server's request over loopback. The input is
// what a client writes before it closes its side; the server answers six bytes
// once two have come (the original destination of a known game port, zeros
// for any other) and writes nothing for fewer.
#include "ManualClock.h"
#include "packet/ByteOrder.h"
#include "tcp/QueryServer.h"
#include "tcp/TcpNatTables.h"

#include "base/UniqueFd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint16_t KnownPort = 40000;
constexpr std::uint32_t ServerAddress = 0x0A0012C6; // 198.18.0.10, network order
constexpr std::uint16_t ServerPort = 443;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

class Served {
public:
    Served()
    {
        sluicer::TcpNatEntry entry;
        entry.serverAddress = ServerAddress;
        entry.serverPort = htons(ServerPort);
        require(m_tables.recordGamePacket(KnownPort, entry, true, m_clock.steadyMillis())
            == sluicer::NatRecord::Inserted);
        require(m_server.start(0) == 0);
    }

    // The bytes the server wrote back before it closed.
    std::size_t ask(const std::uint8_t* request, std::size_t size, std::array<unsigned char, 16>& reply)
    {
        const platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_server.port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        require(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0);
        if (size > 0)
            (void)::send(fd.get(), request, size, MSG_NOSIGNAL);
        ::shutdown(fd.get(), SHUT_WR);
        std::size_t got = 0;
        for (;;) {
            const ssize_t n = ::recv(fd.get(), reply.data() + got, reply.size() - got, 0);
            if (n <= 0)
                return got;
            got += static_cast<std::size_t>(n);
        }
    }

private:
    ManualClock m_clock;
    sluicer::TcpNatTables m_tables;
    sluicer::QueryServer m_server{m_tables, m_clock, [](const platform::TcpConnectionEnds&) { return true; }};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Served served;
    std::array<unsigned char, 16> reply{};
    const std::size_t got = served.ask(data, size, reply);
    if (size < 2) {
        require(got == 0);
        return 0;
    }
    require(got == 6);
    std::array<unsigned char, 6> expected{};
    if (sluicer::ByteOrder::load16(data) == KnownPort) {
        std::memcpy(expected.data(), &ServerAddress, 4);
        const std::uint16_t port = htons(ServerPort);
        std::memcpy(expected.data() + 4, &port, 2);
    }
    require(std::memcmp(reply.data(), expected.data(), expected.size()) == 0);
    return 0;
}
