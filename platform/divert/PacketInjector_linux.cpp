#include "divert/PacketInjector.h"

#include "divert/PacketChecksums.h"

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
constexpr std::uint16_t DontFragment = 0x4000;
constexpr std::uint16_t MoreFragments = 0x2000;
constexpr std::uint16_t OffsetMask = 0x1FFF;

bool writeSetting(const std::string& path, std::string_view value)
{
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    return fd.isValid() && ::write(fd.get(), value.data(), value.size()) == static_cast<ssize_t>(value.size());
}

std::uint16_t load16(std::span<const unsigned char> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

void store16(std::span<unsigned char> bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<unsigned char>(value >> 8);
    bytes[at + 1] = static_cast<unsigned char>(value & 0xFF);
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
    if (!writeSetting(conf + "rp_filter", "2") || !writeSetting(conf + "route_localnet", "1")
        || !writeSetting(conf + "accept_local", "1"))
        return errno != 0 ? errno : EIO;
    // The device never sends anything of its own.
    writeSetting("/proc/sys/net/ipv6/conf/" + options.deviceName + "/disable_ipv6", "1");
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

// Cuts the packet at the route's MTU, every piece but the last a multiple of
// eight bytes long, each with a copy of the header.
int PacketInjector::sendFragments(std::span<const unsigned char> packet) const
{
    const std::size_t headerLength = std::size_t{packet[0] & 0x0Fu} * 4;
    const std::uint16_t flags = load16(packet, 6);
    if (headerLength < MinimumHeader || headerLength >= packet.size() || (flags & DontFragment) != 0)
        return EMSGSIZE;
    const sockaddr_in to = destinationOf(packet);
    const int mtu = routeMtu(to);
    if (mtu <= static_cast<int>(headerLength) + 8)
        return EMSGSIZE;
    const std::size_t pieceLength = (static_cast<std::size_t>(mtu) - headerLength) & ~std::size_t{7};
    const std::span<const unsigned char> payload = packet.subspan(headerLength);
    const std::size_t baseOffset = static_cast<std::size_t>(flags & OffsetMask) * 8;
    const bool lastIsLast = (flags & MoreFragments) == 0;
    // The kernel gives every raw packet without an identification one of its
    // own, which would scatter the pieces over different reassemblies.
    std::uint16_t identification = load16(packet, 4);
    while (identification == 0)
        identification = static_cast<std::uint16_t>(m_nextIdentification.fetch_add(1));
    std::vector<unsigned char> piece(headerLength + pieceLength);
    for (std::size_t at = 0; at < payload.size(); at += pieceLength) {
        const std::size_t length = std::min(pieceLength, payload.size() - at);
        const bool more = at + length < payload.size() || !lastIsLast;
        piece.resize(headerLength + length);
        std::memcpy(piece.data(), packet.data(), headerLength);
        std::memcpy(piece.data() + headerLength, payload.data() + at, length);
        store16(piece, 2, static_cast<std::uint16_t>(piece.size()));
        store16(piece, 4, identification);
        store16(piece, 6, static_cast<std::uint16_t>(((baseOffset + at) / 8) | (more ? MoreFragments : 0)));
        completeChecksums(piece);
        if (::sendto(m_raw.get(), piece.data(), piece.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
            return errno;
    }
    return 0;
}

int PacketInjector::sendInbound(std::span<const unsigned char> packet) const
{
    if (packet.size() < MinimumHeader)
        return EINVAL;
    return ::write(m_tun.get(), packet.data(), packet.size()) == static_cast<ssize_t>(packet.size()) ? 0 : errno;
}

} // namespace platform
