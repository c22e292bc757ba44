// sluicer-launch ARGS...: runs the sluicer beside this program with exactly
// ARGS, detached, and ends with 0 once it runs, or 1 when it could not be
// started. It never takes a program from its arguments.
#include "launch/DetachedLaunch.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    (void)argc;
    std::string program = sluicer::programBesideSelf("sluicer");
    if (program.empty()) {
        std::fputs("sluicer-launch: own folder unknown\n", stderr);
        return 1;
    }
    argv[0] = program.data();
    const int error = sluicer::launchDetached(program, argv);
    if (error != 0) {
        std::fprintf(stderr, "sluicer-launch: %s: %s\n", program.c_str(), std::strerror(error));
        return 1;
    }
    return 0;
}
