// quorvel-install-update --running-version VERSION < REQUEST
// What the elevation tool runs for an update: reads from standard input the
// signed manifest, its signature and the package (HandOver), and installs the
// package when the release key built into this program vouches for it (see
// UpdateInstall). It never takes a path to open from its caller, and its
// environment and file mode mask are its own, not the caller's.
#include "install/ReleaseManifest.h"
#include "install/UpdateInstall.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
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
    // Whatever mask the caller left, root's folder and copy are root's alone.
    ::umask(077);
    using updateinstall::UpdateInstall;
    constexpr int BadArguments = static_cast<int>(UpdateInstall::Outcome::BadArguments);
    UpdateInstall::Request request;
    bool seen = false;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc || std::strcmp(argv[i], "--running-version") != 0 || seen)
            return BadArguments;
        request.runningVersion = argv[i + 1];
        seen = true;
    }
    ownEnvironment();
    UpdateInstall::Settings settings;
    settings.releaseKey = updateinstall::ReleaseManifest::builtInKey();
    return static_cast<int>(UpdateInstall(settings).run(request, STDIN_FILENO));
}
