#include "elevated/AppPipe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace platform {

namespace {

constexpr std::string_view PipePrefix = "\\\\.\\pipe\\";
constexpr std::string_view NameStem = "quorvel-";
constexpr std::size_t HexDigitCount = 32;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The entry itself, held without following it (a link stays a link) and
// without opening what it is; nothing but a socket of the folder's owner is
// kept. Connecting through this very descriptor leaves nothing to swap between
// the check and the connect.
UniqueFd holdOwnersSocket(const RunFolder& folder, const std::string& name)
{
    UniqueFd entry(::openat(folder.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!entry.isValid() || ::fstat(entry.get(), &info) != 0 || !S_ISSOCK(info.st_mode)
        || info.st_uid != folder.owner())
        return {};
    return entry;
}

bool connectTo(int fd, const std::string& address)
{
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    if (address.size() >= sizeof socketAddress.sun_path)
        return false;
    std::memcpy(socketAddress.sun_path, address.data(), address.size());
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool isServedBy(int fd, const RunFolder& folder, const ProcessWatch& server)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return false;
    // The pidfd was opened before connecting: while it still reports the
    // process alive, the peer's id cannot belong to a newer process.
    return peer.pid == server.pid() && peer.uid == folder.owner() && !server.hasEnded();
}

} // namespace

AppPipe::AppPipe(UniqueFd fd)
    : m_fd(std::move(fd))
{
}

std::optional<std::string> AppPipe::socketFileName(std::string_view pipeName)
{
    const std::size_t prefixLength = PipePrefix.size() + NameStem.size();
    if (pipeName.size() != prefixLength + HexDigitCount || pipeName.substr(0, PipePrefix.size()) != PipePrefix
        || pipeName.substr(PipePrefix.size(), NameStem.size()) != NameStem)
        return std::nullopt;
    for (const char c : pipeName.substr(prefixLength)) {
        if (!isHexDigit(c))
            return std::nullopt;
    }
    return std::string(pipeName.substr(PipePrefix.size()));
}

AppPipe::Connected AppPipe::connect(std::string_view pipeName, const RunFolder& folder, const ProcessWatch& server)
{
    const std::optional<std::string> name = socketFileName(pipeName);
    if (!name)
        return {std::nullopt, Refusal::BadName};
    const UniqueFd entry = holdOwnersSocket(folder, *name);
    if (!entry.isValid())
        return {std::nullopt, Refusal::NotASocket};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.isValid() || !connectTo(fd.get(), "/proc/self/fd/" + std::to_string(entry.get())))
        return {std::nullopt, Refusal::ConnectFailed};
    if (!isServedBy(fd.get(), folder, server))
        return {std::nullopt, Refusal::WrongServer};
    // One-way: sluicer never writes, and reads without blocking.
    ::shutdown(fd.get(), SHUT_WR);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return {std::nullopt, Refusal::ConnectFailed};
    return {AppPipe(std::move(fd)), Refusal::None};
}

} // namespace platform
