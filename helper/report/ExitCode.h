#pragma once

namespace sluicer {

// sluicer's process exit codes; the application reads them when it started
// sluicer as its own child. Values are part of the interface: never renumber.
enum class ExitCode : int {
    Stopped = 0,        // orderly stop (also a stop found at start, and passing self-tests)
    SelfTestFault = 1,  // a self-test found a fault
    InvalidInput = 2,   // arguments, pipe, run files, engine value, configuration, ranges
    RelayOrCapture = 3, // relay sockets, exit relay silent, capture start, fatal relay condition
    NotElevated = 4,
    DriverMissing = 5,  // a capture layer's prerequisites are missing
    DriverBlocked = 6,  // the capture layer refused us
    SocketLayer = 7,    // no usable IPv4 socket layer
    BadSealKey = 8,     // the seal-hello self-test's key was refused
    Crash = 9,
};

constexpr int toInt(ExitCode code)
{
    return static_cast<int>(code);
}

} // namespace sluicer
