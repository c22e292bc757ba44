#pragma once

#include "elevated/CommandRunner.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Runs useradd or userdel for a test's own account. Tests run in parallel,
// and the account tools give up while another one holds the lock of the
// password, group or subordinate-id files, with an exit code that depends on
// which file was busy: every failure but a settled answer ("no such user",
// "user still running", "name in use") is tried again, for up to 30 s, which
// a two-core machine running the suite in parallel can take.
inline int runAccountTool(const char* tool, const std::vector<std::string>& arguments)
{
    const std::string path = platform::CommandRunner::systemTool(tool);
    const auto isSettled = [](int code) { return code == 0 || code == 6 || code == 8 || code == 9; };
    int code = platform::CommandRunner::runHidden(path, arguments);
    for (int attempt = 0; !isSettled(code) && attempt < 300; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        code = platform::CommandRunner::runHidden(path, arguments);
    }
    return code;
}
