#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// How long it takes to open a TCP connection to host and port, the name's
// lookup included, on the steady clock in whole milliseconds. The addresses a
// name resolves to (any family) are tried in turn within the one limit. A
// refused, unreachable or unanswered connect, a port outside 1..65535 and a
// name without addresses give nothing; the connection is closed at once
// either way. Blocks the calling thread for at most about the limit (a slow
// resolver can add to it).
std::optional<std::chrono::milliseconds> timeTcpConnect(const std::string& host, int port,
    std::chrono::milliseconds limit);

// How long a TCP handshake with address (IPv4, network order) and port takes,
// on the steady clock in whole milliseconds (truncated), the socket's making
// not counted. Connected means the socket turned writable with SO_ERROR 0: a
// refused connect also turns it writable, and counts as nothing, as do no
// answer within the limit and port 0. The socket lingers 0, so closing it
// resets the connection rather than making the peer wait out a close.
std::optional<std::chrono::milliseconds> timeTcpHandshake(std::uint32_t address, std::uint16_t port,
    std::chrono::milliseconds limit);

} // namespace platform
