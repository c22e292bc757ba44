#include "processes/PortOwners.h"

#include "base/UniqueFd.h"
#include "UdpTestSockets.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

// The account of each port's sockets, as the kernel's socket table gives it,
// whichever process holds them. The other account's sockets are made under
// its file-system uid, which the kernel stamps on a new socket: root is
// needed to take one.
namespace {

using platform::PortProtocol;
using platform::UniqueFd;

constexpr std::uint32_t Nobody = 65534;

std::uint16_t portOf(const UniqueFd& fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A socket made under `uid`, bound to address:port (0: any port), listening
// when it is TCP; invalid when that failed.
UniqueFd boundSocket(PortProtocol protocol, std::uint32_t uid, const char* address, std::uint16_t port)
{
    const auto previous = static_cast<uid_t>(::setfsuid(uid));
    UniqueFd fd(::socket(AF_INET, (protocol == PortProtocol::Udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0));
    ::setfsuid(previous);
    const sockaddr_in at = udptest::endpoint(address, port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0
        || (protocol == PortProtocol::Tcp && ::listen(fd.get(), 4) != 0))
        return {};
    return fd;
}

TEST(PortOwnerUsersTest, EachPortCarriesItsSocketsAccountAndWhetherAccountsShareIt)
{
    ASSERT_EQ(::geteuid(), 0U) << "needs root to make another account's sockets";
    const auto self = static_cast<std::uint32_t>(::getpid());
    const std::uint32_t own = ::geteuid();
    for (const PortProtocol protocol : {PortProtocol::Udp, PortProtocol::Tcp}) {
        SCOPED_TRACE(protocol == PortProtocol::Udp ? "udp" : "tcp");
        const UniqueFd ours = boundSocket(protocol, own, "127.0.0.1", 0);
        const UniqueFd theirs = boundSocket(protocol, Nobody, "127.0.0.1", 0);
        // One port on two loopback addresses: ours on one, another account's
        // on the other; then two of ours the same way.
        const UniqueFd sharedOurs = boundSocket(protocol, own, "127.0.0.2", 0);
        const UniqueFd sharedTheirs = boundSocket(protocol, Nobody, "127.0.0.3", portOf(sharedOurs));
        const UniqueFd pairFirst = boundSocket(protocol, own, "127.0.0.4", 0);
        const UniqueFd pairSecond = boundSocket(protocol, own, "127.0.0.5", portOf(pairFirst));
        ASSERT_TRUE(ours.isValid() && theirs.isValid() && sharedOurs.isValid() && sharedTheirs.isValid()
            && pairFirst.isValid() && pairSecond.isValid());

        const std::optional<platform::PortOwnerMap> owners = platform::loadPortOwners(protocol, {self});
        ASSERT_TRUE(owners);
        struct Row {
            const char* name;
            std::uint16_t port;
            std::uint32_t uid;
            bool shared;
        };
        const Row rows[] = {
            {"ours", portOf(ours), own, false},
            {"another account's, held by us", portOf(theirs), Nobody, false},
            {"shared with another account", portOf(sharedOurs), own, true},
            {"two of ours", portOf(pairFirst), own, false},
        };
        for (const Row& row : rows) {
            ASSERT_TRUE(owners->contains(row.port)) << row.name;
            const platform::PortOwner& owner = owners->at(row.port);
            EXPECT_EQ(owner.pid, self) << row.name;
            EXPECT_EQ(owner.sharedByAccounts, row.shared) << row.name;
            if (!row.shared) {
                EXPECT_EQ(owner.uid, row.uid) << row.name;
            }
        }
    }
}

} // namespace
