#pragma once

// Runs the real sluicer once per case and compares what it prints and how it
// ends. SLUICER is the program's path, given by the test's build definition.

#include "elevated/CommandRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selftest {

struct Case {
    std::vector<std::string> arguments; // after the program path
    std::string output;
    int exitCode;
};

inline void expectRuns(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += "[" + argument + "] ";
        const platform::CommandRunner::Piped run = platform::CommandRunner::runPiped(SLUICER, c.arguments, {});
        EXPECT_EQ(run.exitCode, c.exitCode) << shown;
        EXPECT_EQ(run.output, c.output) << shown;
    }
}

} // namespace selftest
