#pragma once

#include "capture/PortRange.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sluicer {

// What sluicer's command line asks for, after the option reader.
struct HelperOptions {
    static constexpr std::uint16_t DefaultTcpProxyPort = 51821;
    static constexpr std::uint16_t DefaultTcpQueryPort = 51822;

    std::string programPath;
    std::string pipeName;
    // "--ranges" stays text until the configuration has arrived.
    std::optional<std::string> udpRangesText;
    std::vector<PortRange> tcpRanges; // not empty: TCP mode
    std::vector<std::string> processNames;
    std::vector<std::string> processFolders;
    bool processStrict = false;
    // Full paths of files the application made; the folder that holds them
    // (the status file's, else the stats file's) is the run folder.
    std::string statusFile;
    std::string statsFile;
    pid_t parentPid = 0; // always above 0 once the command line was accepted
    std::uint16_t tcpProxyPort = DefaultTcpProxyPort;
    std::uint16_t tcpQueryPort = DefaultTcpQueryPort;
    bool tcpResetExisting = false;
    // "auto", "ndis" or "windivert"; checked once the status file is open, so
    // that a bad value can be reported there.
    std::string engine = "auto";
};

} // namespace sluicer
