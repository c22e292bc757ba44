// quorvel-install-update --sha256 HEX --running-version VERSION < PACKAGE
// What the elevation tool runs for an update: installs the package read from
// standard input when it is the one the signed manifest names (see
// UpdateInstall). It never takes a path to open from its arguments, and its
// environment is its own, not the caller's.
#include "install/UpdateInstall.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The tools run under root see nothing of the caller's environment.
void ownEnvironment()
{
    ::clearenv();
    ::setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
    ::setenv("DEBIAN_FRONTEND", "noninteractive", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
}

} // namespace

int main(int argc, char** argv)
{
    using updateinstall::UpdateInstall;
    UpdateInstall::Request request;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sha256") == 0)
            request.sha256Hex = argv[i + 1];
        else if (std::strcmp(argv[i], "--running-version") == 0)
            request.runningVersion = argv[i + 1];
        else
            return static_cast<int>(UpdateInstall::Outcome::BadArguments);
    }
    if (argc % 2 == 0)
        return static_cast<int>(UpdateInstall::Outcome::BadArguments);
    ownEnvironment();
    return static_cast<int>(UpdateInstall().run(request, STDIN_FILENO));
}
