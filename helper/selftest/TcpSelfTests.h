#pragma once

#include "report/HelperOutput.h"

#include <string>
#include <vector>

namespace sluicer {

// The self-test modes of the TCP redirect. SelfTests' mode table calls each
// one with the argument count it takes; answers otherwise follow SelfTests.
class TcpSelfTests {
public:
    explicit TcpSelfTests(HelperOutput& output);

    // --selftest-tcp-rst: "GAME_OK|GAME_BAD SERVER_OK|SERVER_BAD" for the two
    // resets made from a captured game segment, their checksums completed by
    // the capture layer; 0 when both are OK, else 1.
    int tcpRst(const std::vector<std::string>& arguments);
    // --selftest-tcp-existing <ports> <port:kind,...> [reset]: one letter per
    // event (R redirected, D direct, X reset) and the direct table's size
    // after pruning, all at 1000 ms (0); an event without ":" and a kind: 2.
    int tcpExisting(const std::vector<std::string>& arguments);

private:
    HelperOutput& m_output;
};

} // namespace sluicer
