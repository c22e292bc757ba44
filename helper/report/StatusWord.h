#pragma once

#include <string_view>

namespace sluicer {

// The words of the status file: the application writes STARTING and STOP,
// sluicer everything else. The application tests them by prefix ("READY…",
// "ERR…", "STOPPED"), so a word may only be added, never renamed.
namespace StatusWord {
constexpr std::string_view Starting = "STARTING";
constexpr std::string_view Stop = "STOP";
constexpr std::string_view Ready = "READY";
constexpr std::string_view ReadyUdpOnly = "READY_UDP_ONLY";
constexpr std::string_view Stopped = "STOPPED";
constexpr std::string_view RunDirRefused = "ERR_RUN_DIR";
constexpr std::string_view BadArguments = "ERR_ARGS";
constexpr std::string_view BadConfig = "ERR_CONFIG";
constexpr std::string_view BadRanges = "ERR_RANGES";
constexpr std::string_view NotElevated = "ERR_NOT_ELEVATED";
constexpr std::string_view DriverMissing = "ERR_DRIVER_MISSING";
constexpr std::string_view DriverBlocked = "ERR_DRIVER_BLOCKED";
constexpr std::string_view CaptureOpenFailed = "ERR_WINDIVERT_OPEN";
constexpr std::string_view SocketLayerFailed = "ERR_WSASTARTUP";
constexpr std::string_view RelayUnreachable = "ERR_RELAY_UNREACHABLE";
constexpr std::string_view TcpForwarderFailed = "ERR_TCP_FORWARDER";
constexpr std::string_view FrameEngineFailed = "ERR_NDIS_START";
constexpr std::string_view TicketExpired = "ERR_TICKET_EXPIRED";
constexpr std::string_view Crash = "ERR_CRASH";
} // namespace StatusWord

} // namespace sluicer
