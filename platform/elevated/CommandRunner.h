#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Runs a system tool hidden: no shell, no terminal, no inherited descriptors
// beyond /dev/null on 0, 1 and 2. The tool is named by an absolute path and
// its arguments travel as a vector, each arriving whole, blanks and quotes
// included, so nothing in them is ever interpreted.
class CommandRunner {
public:
    static constexpr std::chrono::milliseconds DefaultTimeout{8000};
    static constexpr int NotRun = -1;

    // The tool's exit code (128 + the signal when a signal ended it), or NotRun
    // when the path is not absolute, the tool could not be started, or it did
    // not end within the timeout, in which case it is left running.
    static int runHidden(const std::string& program, const std::vector<std::string>& arguments,
        std::chrono::milliseconds timeout = DefaultTimeout);

    // The absolute path of a system tool in /usr/sbin or /sbin, never looked up
    // through PATH; empty when it is in neither.
    static std::string systemTool(const char* name);

    struct Piped {
        int exitCode = NotRun; // as runHidden's
        std::string output;    // standard output and error together, at most OutputLimit bytes
    };
    static constexpr std::size_t OutputLimit = 1024 * 1024;

    // As runHidden, but `input` is written to the tool's standard input (then
    // closed) and what it prints is collected, for tools that take their
    // instructions on standard input and answer in text.
    static Piped runPiped(const std::string& program, const std::vector<std::string>& arguments,
        std::string_view input, std::chrono::milliseconds timeout = DefaultTimeout);
};

} // namespace platform
