#include "SelfTestRuns.h"

#include <gtest/gtest.h>

namespace {

using selftest::Case;
using selftest::expectRuns;

TEST(TcpSelfTestsTest, ResetsMadeFromACapturedSegmentAreRightAndTheModeTakesNoArguments)
{
    expectRuns({
        {{"--selftest-tcp-rst"}, "GAME_OK SERVER_OK\n", 0},
        {{"--selftest-tcp-rst", "x"}, "", 2},
    });
}

TEST(TcpSelfTestsTest, ExistingConnectionPolicyAnswersEachEventInTurn)
{
    const auto existing = [](const char* ports, const char* events) {
        return std::vector<std::string>{"--selftest-tcp-existing", ports, events};
    };
    const auto withReset = [](const char* ports, const char* events) {
        return std::vector<std::string>{"--selftest-tcp-existing", ports, events, "reset"};
    };
    expectRuns({
        // A new connection is redirected and stays so.
        {existing("", "5000:s,5000:a"), "RR 0\n", 0},
        // Mid-stream segments of unknown connections go direct, untracked.
        {existing("", "5000:a,5000:f"), "DD 0\n", 0},
        // An existing connection stays direct and is counted until it ends.
        {existing("5000", "5000:a"), "D 1\n", 0},
        {existing("5000", "5000:a,5000:f"), "DD 0\n", 0},
        // A new connection from an existing port takes the port over.
        {existing("5000,6000", "5000:a,5000:s,5000:a,6000:a"), "DRRD 1\n", 0},
        // With resets allowed, an existing connection's next segment resets
        // it; its FIN or RST still goes direct.
        {withReset("5000,6000", "5000:a,6000:f"), "XD 0\n", 0},
        // Anything but "reset" as the fifth word allows none.
        {std::vector<std::string>{"--selftest-tcp-existing", "5000", "5000:a", "nope"}, "D 1\n", 0},
        {existing("5000", ""), " 0\n", 0},
        // Events without a colon and a kind are input errors.
        {existing("5000", "5000"), "", 2},
        {existing("5000", "5000:"), "", 2},
        {existing("5000", "5000:a,"), "", 2},
        {std::vector<std::string>{"--selftest-tcp-existing", "5000"}, "", 2},
    });
}

} // namespace
