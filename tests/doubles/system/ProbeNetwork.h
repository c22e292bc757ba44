#pragma once

#include "base/UniqueFd.h"
#include "NetworkNamespaces.h"
#include "UdpTestSockets.h"

#include <cstdint>
#include <string>
#include <sys/socket.h>

// The hosts a latency probe meets, each in a network namespace of the test's
// own. Probes run on a thread inside "player" (ping sockets allowed) or
// "fresh" (a namespace as the kernel makes it: ping_group_range "1 0", so no
// ping socket for anyone).
//
//   player 198.18.1.1 ── 198.18.1.2 relay   answers echoes, listens on TCP
//   fresh  198.18.3.1 ── 198.18.3.2 relay
//   player 198.18.2.1 ── 198.18.2.2 mute    ignores echoes, listens on TCP
//   player 198.18.4.1 ── 198.18.4.2 router  198.18.9.0/24 unreachable: it
//                                           answers with an ICMP error
//   198.18.1.9 is nobody: nothing answers there at all.
class ProbeNetwork {
public:
    static constexpr const char* Relay = "198.18.1.2";
    static constexpr const char* RelayFromFresh = "198.18.3.2";
    static constexpr const char* Mute = "198.18.2.2";
    static constexpr const char* Unreachable = "198.18.9.9";
    static constexpr const char* Nobody = "198.18.1.9";
    static constexpr std::uint16_t ListeningPort = 7000;
    static constexpr std::uint16_t ClosedPort = 7001;
    static constexpr const char* AnyGroup = "0 2147483647";

    ProbeNetwork()
    {
        m_ok = m_namespaces.isValid() && m_namespaces.link("player", "198.18.1.1/24", "relay", "198.18.1.2/24")
            && m_namespaces.link("fresh", "198.18.3.1/24", "relay", "198.18.3.2/24")
            && m_namespaces.link("player", "198.18.2.1/24", "mute", "198.18.2.2/24")
            && m_namespaces.link("player", "198.18.4.1/24", "router", "198.18.4.2/24")
            && m_namespaces.run("player", {"route", "add", "198.18.9.0/24", "via", "198.18.4.2"})
            && m_namespaces.run("router", {"route", "add", "unreachable", "198.18.9.0/24"})
            && m_namespaces.setSetting("router", "net/ipv4/ip_forward", "1")
            && m_namespaces.setSetting("player", "net/ipv4/ping_group_range", AnyGroup)
            && m_namespaces.setSetting("mute", "net/ipv4/icmp_echo_ignore_all", "1");
        m_namespaces.inside("relay", [this] { m_relayListener = listener(); });
        m_namespaces.inside("mute", [this] { m_muteListener = listener(); });
        m_ok = m_ok && m_relayListener.isValid() && m_muteListener.isValid();
    }

    bool isValid() const { return m_ok; }

    // Runs `work` on a thread inside the role's namespace and waits for it.
    template<typename Work>
    void from(const std::string& role, Work work) const
    {
        m_namespaces.inside(role, work);
    }

    const NetworkNamespaces& namespaces() const { return m_namespaces; }

private:
    // Never accepted: the kernel completes the handshakes by itself.
    static platform::UniqueFd listener()
    {
        platform::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_in at = udptest::endpoint("0.0.0.0", ListeningPort);
        if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 || ::listen(fd.get(), 64) != 0)
            return {};
        return fd;
    }

    NetworkNamespaces m_namespaces{{"player", "fresh", "relay", "mute", "router"}};
    platform::UniqueFd m_relayListener;
    platform::UniqueFd m_muteListener;
    bool m_ok = false;
};
