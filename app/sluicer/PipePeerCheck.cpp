#include "sluicer/PipePeerCheck.h"

#include "processes/ProcessWatch.h"

#include <array>
#include <climits>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uid_t RootUid = 0;

std::optional<ucred> peerCredentials(int socketFd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return std::nullopt;
    return peer;
}

// nullopt when the link cannot be read (another user's process, or gone).
std::optional<std::string> executableOf(pid_t pid)
{
    std::array<char, PATH_MAX> target{};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return std::nullopt;
    return std::string(target.data(), static_cast<std::size_t>(length));
}

// sluicer always runs as root here. The same program run by any other
// account, this one's included, has not been elevated, and whatever it is
// given that account can read out of it.
bool isTrustedProcess(const ucred& peer, const std::string& expectedCanonicalPath)
{
    if (peer.uid != RootUid)
        return false;
    const std::optional<std::string> executable = executableOf(peer.pid);
    return !executable || *executable == expectedCanonicalPath;
}

} // namespace

bool isTrustedPipePeer(int socketFd, const std::string& expectedCanonicalPath)
{
    if (expectedCanonicalPath.empty())
        return false;
    const std::optional<ucred> peer = peerCredentials(socketFd);
    if (!peer || peer->pid <= 0)
        return false;
    const std::optional<platform::ProcessWatch> pinned = platform::ProcessWatch::open(peer->pid);
    if (!pinned)
        return false;
    return isTrustedProcess(*peer, expectedCanonicalPath) && !pinned->hasEnded();
}
