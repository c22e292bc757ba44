#pragma once

#include "report/HelperOutput.h"

#include <string>
#include <vector>

namespace sluicer {

// The tunnel's self-test modes: each runs one piece of the tunnel on input
// from the command line and prints what it gives. SelfTests' mode table calls
// each one with the argument count it takes; answers otherwise follow
// SelfTests.
class TunnelSelfTests {
public:
    explicit TunnelSelfTests(HelperOutput& output);

    // --selftest-seal-hello <key hex> <session id hex> <sequence> <ticket
    // base64>: the 92-byte hello in lower-case hex (0); key, session id or
    // ticket of the wrong size, or a sequence that is not decimal: 2; a key
    // the cipher refuses: 8.
    int sealHello(const std::vector<std::string>& arguments);
    // --selftest-qos <IPv4>: the voice marking of a UDP socket connected to
    // the address on port 9, as 0, 1 or 2 (0); not an address: 2; no such
    // socket: 3.
    int qos(const std::vector<std::string>& arguments);
    // --selftest-top-server <ip:port=packets[!],...>: the top server or "-"
    // (0); an item that does not read: 2.
    int topServer(const std::vector<std::string>& arguments);
    // --selftest-game-rtt <events>: "ECO ms", "PRIMEIRA ms" (either with
    // " VOZ" for a voice flow) or "-" (0); an event that does not read: 2.
    int gameRtt(const std::vector<std::string>& arguments);

private:
    HelperOutput& m_output;
};

} // namespace sluicer
