// sluicer-launch ARGS...: runs the sluicer beside this program with exactly
// ARGS, detached, and ends with 0 once it runs, or 1 when it could not be
// started. It never takes a program from its arguments, and ARGS must be a
// route's options (each with its value): anything else ends it with 2 before
// anything runs.
#include "launch/DetachedLaunch.h"
#include "launch/LaunchArguments.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int NotStarted = 1;
constexpr int Refused = 2;

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto refused = sluicer::LaunchArguments::firstRefused(arguments)) {
        // Only the position: the caller's text is not echoed onto a terminal.
        std::fprintf(stderr, "sluicer-launch: argument %zu refused (%.*s); only a route's options are passed on\n",
            refused->index + 1, static_cast<int>(refused->reason.size()), refused->reason.data());
        return Refused;
    }
    std::string program = sluicer::programBesideSelf("sluicer");
    if (program.empty()) {
        std::fputs("sluicer-launch: own folder unknown\n", stderr);
        return NotStarted;
    }
    argv[0] = program.data();
    const int error = sluicer::launchDetached(program, argv);
    if (error != 0) {
        std::fprintf(stderr, "sluicer-launch: %s: %s\n", program.c_str(), std::strerror(error));
        return NotStarted;
    }
    return 0;
}
