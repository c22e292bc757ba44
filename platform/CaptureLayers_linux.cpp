/*
 * Tells whether a capture layer can be used by testing for the tun device and then for the one
 * command-line tool that layer needs. The first thing absent ends the check and is named in the
 * result with an errno value.
 */
#include "CaptureLayers.h"

#include <array>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* TunDevice = "/dev/net/tun";

// Tools are looked for only in the system folders, never through PATH.
std::string findTool(const char* name)
{
    constexpr std::array<const char*, 2> folders = {"/usr/sbin/", "/sbin/"};
    for (const char* folder : folders) {
        const std::string path = std::string(folder) + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

LayerCheck missing(std::string what, int error)
{
    return {false, std::move(what), error};
}

LayerCheck checkTunAndTool(const char* tool)
{
    struct stat info {};
    if (::stat(TunDevice, &info) != 0)
        return missing(TunDevice, errno);
    // stat succeeded here and set no error, so one is supplied for a path that is not a character
    // device.
    if (!S_ISCHR(info.st_mode))
        return missing(TunDevice, ENODEV);
    if (findTool(tool).empty())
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
