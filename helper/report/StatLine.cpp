/*
 * Formats one statistics line into a fixed stack buffer and returns it as a string that ends in a
 * line feed in every outcome.
 */
#include "report/StatLine.h"

#include <cinttypes>
#include <cstdio>

namespace sluicer {

namespace {

constexpr std::size_t LineBufferSize = 600;

} // namespace

std::string formatStatLine(const StatFields& f)
{
    char line[LineBufferSize];
    // The values must match the format in order and width; a swapped pair of the same type would
    // print under the wrong names.
    const int written = std::snprintf(line, sizeof line,
        "STAT packets=%" PRIu64 " bytes=%" PRIu64 " flows=%zu tcp_pkts=%" PRIu64
        " tcp_nat=%zu tcp_direct=%zu tcp_reset=%zu tcp_reset_rc=%" PRIu32 " proc=%s paths=%s rejected=%" PRIu64
        " qos=%s server=%s server_tcp=%d engine=%s rtt=%" PRId64 " game_rtt=%" PRId32 " game_rtt_echo=%d tick=%" PRIu32
        "\n",
        f.packets, f.bytes, f.flows, f.tcpPackets, f.tcpNat, f.tcpDirect, f.tcpReset, f.tcpResetCode, f.proc.c_str(),
        f.paths.c_str(), f.rejected, f.qos ? "on" : "off", f.server.c_str(), f.serverFromTcp ? 1 : 0,
        f.engine.c_str(), f.rtt, f.gameRtt, f.gameRttEcho ? 1 : 0, f.tick);
    if (written < 0)
        return "STAT\n";
    // snprintf returns the length the full text needs, without the terminator: 599 still fits in
    // 600 bytes, while 600 is cut to 598 characters plus a line feed.
    if (static_cast<std::size_t>(written) < sizeof line)
        return std::string(line, static_cast<std::size_t>(written));
    // Too long for the buffer: keep the line whole for its readers.
    std::string cut(line, sizeof line - 2);
    cut += '\n';
    return cut;
}

} // namespace sluicer
