/*
 * Decides whether a capture layer can be used by checking the TUN device and then one command-line
 * tool, stopping at the first that is absent.
 */
#include "elevated/CaptureLayers.h"

#include "elevated/CommandRunner.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr const char* TunDevice = "/dev/net/tun";

LayerCheck missing(std::string what, int error)
{
    return {false, std::move(what), error};
}

LayerCheck checkTunAndTool(const char* tool)
{
    struct stat info {};
    if (::stat(TunDevice, &info) != 0)
        return missing(TunDevice, errno);
    // The path exists but is no character device; stat() succeeded and set no errno, so ENODEV is
    // given here.
    if (!S_ISCHR(info.st_mode))
        return missing(TunDevice, ENODEV);
    if (CommandRunner::systemTool(tool).empty())
        return missing(tool, ENOENT);
    return {true, {}, 0};
}

} // namespace

LayerCheck divertLayerCheck()
{
    return checkTunAndTool("iptables");
}

LayerCheck frameLayerCheck()
{
    return checkTunAndTool("tc");
}

} // namespace platform
