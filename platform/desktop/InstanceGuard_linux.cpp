/*
 * Maps a guard name to an abstract socket address and takes the guard by binding a socket to it.
 * The kernel lets one socket bind an address, so bind is both the test and the taking, with no gap
 * between them; the socket is never listened on.
 */
#include "desktop/InstanceGuard.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view GlobalPrefix = "Global\\";
constexpr std::string_view LocalPrefix = "Local\\";
constexpr std::string_view AddressRoot = "quorvel.guard/";

// The leading NUL of sun_path marks the address as abstract and is not part of it.
constexpr std::size_t MaxAbstractAddressLength = sizeof(sockaddr_un::sun_path) - 1;

bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// A kernel object name may hold any character but the backslash, which would
// name a further namespace level.
bool isValidBaseName(std::string_view base)
{
    return !base.empty() && base.find('\\') == std::string_view::npos;
}

} // namespace

std::optional<std::string> InstanceGuard::abstractAddress(const std::string& name, uid_t uid)
{
    std::string address(AddressRoot);
    std::string_view base;
    if (startsWith(name, GlobalPrefix)) {
        base = std::string_view(name).substr(GlobalPrefix.size());
        address += "global/";
    } else if (startsWith(name, LocalPrefix)) {
        base = std::string_view(name).substr(LocalPrefix.size());
        address += "uid-" + std::to_string(uid) + "/";
    } else {
        return std::nullopt;
    }
    if (!isValidBaseName(base))
        return std::nullopt;
    address += base;
    // sun_path has 108 bytes on Linux, which leaves 107 here; "quorvel.guard/global/" uses 21, so
    // a global base name may have up to 86.
    if (address.size() > MaxAbstractAddressLength)
        return std::nullopt;
    return address;
}

InstanceGuard::~InstanceGuard()
{
    release();
}

void InstanceGuard::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

InstanceGuard::Result InstanceGuard::acquire(const std::string& name)
{
    // This comes before the name is checked, so even a malformed name costs the guard held until
    // now.
    release();
    const std::optional<std::string> address = abstractAddress(name, getuid());
    if (!address) {
        m_error = EINVAL;
        return Result::Failed;
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = errno;
        return Result::Failed;
    }

    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    std::memcpy(socketAddress.sun_path + 1, address->data(), address->size());
    // Each byte within the length belongs to an abstract address, trailing NULs too, so only the
    // used part is counted. For 26 address bytes that is 2 for the family, 1 for the NUL and 26,
    // or 29.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address->size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&socketAddress), length) != 0) {
        m_error = errno;
        ::close(fd);
        // The switch uses the saved value because close may change errno.
        switch (m_error) {
        case EADDRINUSE:
            return Result::AlreadyExists;
        case EACCES:
        case EPERM:
            return Result::AccessDenied;
        default:
            return Result::Failed;
        }
    }

    m_fd = fd;
    m_error = 0;
    return Result::Acquired;
}

} // namespace platform
