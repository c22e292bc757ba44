#pragma once

#include <cstdint>
#include <string>

namespace sluicer {

// The figures of one statistics line, in the order the line names them. The
// application splits the line at single spaces, so no text value may hold one.
struct StatFields {
    std::uint64_t packets = 0;
    std::uint64_t bytes = 0;
    std::size_t flows = 0;
    std::uint64_t tcpPackets = 0;
    std::size_t tcpNat = 0;
    std::size_t tcpDirect = 0;
    std::size_t tcpReset = 0;
    std::uint32_t tcpResetCode = 0;
    std::string proc = "off";
    std::string paths = "-";
    std::uint64_t rejected = 0;
    bool qos = false;
    std::string server = "-";
    bool serverFromTcp = false;
    std::string engine = "windivert";
    std::int64_t rtt = -1;
    std::int32_t gameRtt = -1;
    bool gameRttEcho = false;
    std::uint32_t tick = 0;
};

// "STAT packets=… tick=…" and a line feed, at most 599 characters; a line
// that would be longer is cut there and still ends in its line feed.
std::string formatStatLine(const StatFields& fields);

} // namespace sluicer
