#pragma once

#include <chrono>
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

} // namespace platform
