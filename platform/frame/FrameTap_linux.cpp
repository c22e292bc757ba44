/*
 * Creates a TAP device through /dev/net/tun, configures it by ioctls and kernel settings, and then
 * moves single frames over its non-blocking descriptor. open keeps a fixed order: create the
 * device, set what its kind needs, read its MAC, and bring it up after that, so no traffic meets
 * it half configured. When a checked step fails, the half-built object is released, which closes
 * the descriptor and so removes the device.
 */
#include "frame/FrameTap.h"

#include "base/KernelSetting.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t LargestFrame = 1522;

// An errno of 0 becomes EIO, so a failure can't be read as success.
FrameTap::Opened failed(const char* what, int error)
{
    FrameTap::Opened opened;
    opened.error = error != 0 ? error : EIO;
    opened.what = what;
    return opened;
}

} // namespace

FrameTap::Opened FrameTap::open(const std::string& name, Kind kind, std::uint32_t address)
{
    // The kernel's name field holds IFNAMSIZ bytes with the ending zero, so 15 characters are the
    // most.
    if (name.empty() || name.size() >= IFNAMSIZ)
        return failed("tap", EINVAL);
    std::unique_ptr<FrameTap> tap(new FrameTap());
    tap->m_name = name;
    tap->m_fd.reset(::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!tap->m_fd.isValid())
        return failed("/dev/net/tun", errno);
    ifreq request{};
    request.ifr_flags = IFF_TAP | IFF_NO_PI;
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (::ioctl(tap->m_fd.get(), TUNSETIFF, &request) != 0)
        return failed("tap", errno);
    // With no offloads agreed, the stack finishes checksums and segmentation before a frame
    // reaches the reader.
    if (::ioctl(tap->m_fd.get(), TUNSETOFFLOAD, 0) != 0)
        return failed("tap offload", errno);
    UniqueFd control(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!control.isValid())
        return failed("socket", errno);
    const std::string conf = "/proc/sys/net/ipv4/conf/" + name + "/";
    // The path exists only once TUNSETIFF has made the device, and the write must come before it
    // goes up, or the stack could give it an IPv6 address and send from it. The result is not
    // checked: a kernel without IPv6 has no such setting.
    writeKernelSetting("/proc/sys/net/ipv6/conf/" + name + "/disable_ipv6", "1");
    if (kind == Kind::Injection) {
        // Address, netmask, queue length, MAC and flags share one union in the request, so each
        // step overwrites the last one's value while the name stays.
        auto* inet = reinterpret_cast<sockaddr_in*>(&request.ifr_addr);
        inet->sin_family = AF_INET;
        inet->sin_addr.s_addr = address;
        if (::ioctl(control.get(), SIOCSIFADDR, &request) != 0)
            return failed("tap address", errno);
        inet->sin_addr.s_addr = 0xFFFFFFFF;
        if (::ioctl(control.get(), SIOCSIFNETMASK, &request) != 0)
            return failed("tap netmask", errno);
        // Answers come from servers routed elsewhere.
        if (!writeKernelSetting(conf + "rp_filter", "2"))
            return failed("rp_filter", errno);
    }
    if (kind == Kind::Capture) {
        // The tun driver holds 500 frames for the reader unless told: a
        // game's burst that meets a reader held up for a moment should find
        // the room the divert engine's queue gives it. Smaller still works.
        request.ifr_qlen = static_cast<int>(CaptureQueueFrames);
        (void)::ioctl(control.get(), SIOCSIFTXQLEN, &request);
    }
    if (::ioctl(control.get(), SIOCGIFHWADDR, &request) != 0)
        return failed("tap address", errno);
    std::memcpy(tap->m_mac.data(), request.ifr_hwaddr.sa_data, tap->m_mac.size());
    // The flags are read first and added to, so those already set survive.
    if (::ioctl(control.get(), SIOCGIFFLAGS, &request) != 0)
        return failed("tap flags", errno);
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING | IFF_NOARP);
    if (::ioctl(control.get(), SIOCSIFFLAGS, &request) != 0)
        return failed("tap up", errno);
    tap->m_index = ::if_nametoindex(name.c_str());
    Opened opened;
    opened.tap = std::move(tap);
    return opened;
}

long FrameTap::read(std::span<unsigned char> buffer) const
{
    for (;;) {
        const ssize_t got = ::read(m_fd.get(), buffer.data(), buffer.size());
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN ? 0 : -errno;
    }
}

int FrameTap::write(std::span<const unsigned char> frame) const
{
    return ::write(m_fd.get(), frame.data(), frame.size()) == static_cast<ssize_t>(frame.size()) ? 0 : errno;
}

void FrameTap::drain() const
{
    // The contents are thrown away, so cutting a longer frame to this buffer does no harm. The
    // loop ends on an empty queue or an error.
    unsigned char frame[LargestFrame];
    while (read(frame) > 0) {
    }
}

} // namespace platform
