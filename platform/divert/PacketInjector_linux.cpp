#include "divert/PacketInjector.h"

#include "divert/Ipv4Fragments.h"

#include "base/KernelSetting.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t MinimumHeader = 20;

std::uint16_t load16(std::span<const unsigned char> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

sockaddr_in destinationOf(std::span<const unsigned char> packet)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr.s_addr, packet.data() + 16, 4);
    return to;
}

// The MTU of the route toward the packet's destination, as a connected UDP
// socket learns it.
int routeMtu(const sockaddr_in& destination)
{
    UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in to = destination;
    to.sin_port = htons(9);
    int mtu = 0;
    socklen_t size = sizeof mtu;
    if (!probe.isValid() || ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0
        || ::getsockopt(probe.get(), IPPROTO_IP, IP_MTU, &mtu, &size) != 0)
        return 0;
    return mtu;
}

int makeTun(const PacketInjector::Options& options, UniqueFd& tun, unsigned& index)
{
    tun.reset(::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!tun.isValid())
        return errno;
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(request.ifr_name, options.deviceName.c_str(), IFNAMSIZ - 1);
    if (::ioctl(tun.get(), TUNSETIFF, &request) != 0)
        return errno;
    UniqueFd control(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    auto* address = reinterpret_cast<sockaddr_in*>(&request.ifr_addr);
    address->sin_family = AF_INET;
    address->sin_addr.s_addr = options.deviceAddress;
    if (!control.isValid() || ::ioctl(control.get(), SIOCSIFADDR, &request) != 0)
        return errno;
    address->sin_addr.s_addr = 0xFFFFFFFF;
    if (::ioctl(control.get(), SIOCSIFNETMASK, &request) != 0)
        return errno;
    const std::string conf = "/proc/sys/net/ipv4/conf/" + options.deviceName + "/";
    // Loose reverse-path filtering: answers come from servers routed elsewhere.
    // route_localnet and accept_local: rewritten loopback packets come in here.
    if (!writeKernelSetting(conf + "rp_filter", "2") || !writeKernelSetting(conf + "route_localnet", "1")
        || !writeKernelSetting(conf + "accept_local", "1"))
        return errno != 0 ? errno : EIO;
    // The device never sends anything of its own.
    writeKernelSetting("/proc/sys/net/ipv6/conf/" + options.deviceName + "/disable_ipv6", "1");
    if (::ioctl(control.get(), SIOCGIFFLAGS, &request) != 0)
        return errno;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    if (::ioctl(control.get(), SIOCSIFFLAGS, &request) != 0)
        return errno;
    index = ::if_nametoindex(options.deviceName.c_str());
    return 0;
}

} // namespace

PacketInjector::Opened PacketInjector::open(const Options& options)
{
    Opened opened;
    std::unique_ptr<PacketInjector> injector(new PacketInjector());
    injector->m_deviceName = options.deviceName;
    injector->m_raw.reset(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW));
    if (!injector->m_raw.isValid()) {
        opened.error = errno;
        opened.what = "raw socket";
        return opened;
    }
    const int mark = static_cast<int>(options.mark);
    if (::setsockopt(injector->m_raw.get(), SOL_SOCKET, SO_MARK, &mark, sizeof mark) != 0) {
        opened.error = errno;
        opened.what = "SO_MARK";
        return opened;
    }
    if (options.deviceName.empty() || options.deviceName.size() >= IFNAMSIZ) {
        opened.error = EINVAL;
        opened.what = "tun";
        return opened;
    }
    if (const int error = makeTun(options, injector->m_tun, injector->m_deviceIndex); error != 0) {
        opened.error = error;
        opened.what = "tun";
        return opened;
    }
    opened.injector = std::move(injector);
    return opened;
}

int PacketInjector::sendOutbound(std::span<const unsigned char> packet) const
{
    if (packet.size() < MinimumHeader)
        return EINVAL;
    const sockaddr_in to = destinationOf(packet);
    if (::sendto(m_raw.get(), packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0)
        return 0;
    if (errno != EMSGSIZE)
        return errno;
    return sendFragments(packet);
}

// Cuts the packet at the route's MTU.
int PacketInjector::sendFragments(std::span<const unsigned char> packet) const
{
    if (packet.size() < MinimumHeader)
        return EMSGSIZE;
    const sockaddr_in to = destinationOf(packet);
    const int mtu = routeMtu(to);
    if (mtu <= 0)
        return EMSGSIZE;
    // The kernel gives every raw packet without an identification one of its
    // own, which would scatter the pieces over different reassemblies.
    std::uint16_t identification = load16(packet, 4);
    while (identification == 0)
        identification = static_cast<std::uint16_t>(m_nextIdentification.fetch_add(1));
    std::vector<unsigned char> piece(static_cast<std::size_t>(mtu));
    return sendAsFragments(packet, piece.size(), identification, piece, [&](std::span<const unsigned char> bytes) {
        return ::sendto(m_raw.get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0
            ? errno
            : 0;
    });
}

int PacketInjector::sendInbound(std::span<const unsigned char> packet) const
{
    if (packet.size() < MinimumHeader)
        return EINVAL;
    return ::write(m_tun.get(), packet.data(), packet.size()) == static_cast<ssize_t>(packet.size()) ? 0 : errno;
}

} // namespace platform
