#pragma once

#include "report/HelperOutput.h"

#include <string>
#include <vector>

namespace sluicer {

// The self-test modes of the capture side: packet checksums, local
// destinations and the capture-slot choice. SelfTests' mode table calls each
// one with the argument count it takes; answers otherwise follow SelfTests.
class FlowSelfTests {
public:
    explicit FlowSelfTests(HelperOutput& output);

    // --selftest-checksum: "PARSE_OK|PARSE_BAD TCP_OK|TCP_BAD UDP_OK|UDP_BAD
    // SAME|DIFF" for a TCP and a UDP packet built in memory, the last word
    // comparing our checksums with the capture layer's own routine (0).
    int checksum(const std::vector<std::string>& arguments);
    // --selftest-local-dest <IPv4> [<IPv4>...]: one letter per address, L
    // for a local destination, R for a remote one (0); any address that is
    // not dotted IPv4: 2, nothing printed.
    int localDest(const std::vector<std::string>& arguments);
    // --selftest-pick-slot <slots> <port>@<pid|?>: the chosen slot's index
    // (-1 for none) and "UNIAO " with the union of all slots' ranges (0); a
    // slot without its two semicolons or a query without "@": 2.
    int pickSlot(const std::vector<std::string>& arguments);

private:
    HelperOutput& m_output;
};

} // namespace sluicer
