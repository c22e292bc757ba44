#pragma once

#include "GameServer.h"
#include "NetworkNamespaces.h"
#include "RelayProbeServer.h"
#include "RelayStandIn.h"
#include "TicketMint.h"

#include <array>
#include <memory>
#include <string>

// The whole way of a game's traffic, every stop a network namespace of the
// test's own, joined by veth pairs:
//
//   game host 198.18.1.2 ── router ── relays: exit 198.18.2.2, entries .3 and .4
//                              └───── game server 198.19.0.2
//
// The game host's only route leads to the router, which forwards without
// translating, so the server sees the address a datagram really left from:
// the exit relay's when it came through the tunnel, the game host's when it
// went direct. All addresses are in the benchmarking range 198.18.0.0/15,
// which sluicer treats as remote and which is routed nowhere real.
//
// The relays (the relay stand-in, as exit and entry relays with one mint, the
// exit relay with its HTTP probe port) and the game server run on threads of
// the test inside their namespaces. The
// game host is left to the test: sluicer, the application and the game run
// there as processes.
class GameNetwork {
public:
    static constexpr const char* GameHost = "198.18.1.2";
    static constexpr const char* ExitRelay = "198.18.2.2";
    static constexpr std::array<const char*, 2> EntryRelays = {"198.18.2.3", "198.18.2.4"};
    static constexpr const char* Server = "198.19.0.2";
    static constexpr std::uint16_t GamePort = 27015;  // UDP, inside the game's ranges
    static constexpr std::uint16_t OtherPort = 28000; // UDP, outside them
    static constexpr std::uint16_t TcpPort = 443;
    static constexpr const char* GameRole = "game";
    // The relay id whose channel-1 tickets the exit relay's probe port takes.
    static constexpr std::uint32_t ExitRelayId = 101;

    GameNetwork()
    {
        m_ok = m_namespaces.isValid() && connect();
        if (!m_ok)
            return;
        m_exit = makeInside<RelayStandIn>("relays", m_mint, RelayStandIn::Role::Exit, ipv4(ExitRelay));
        m_exitProbe = makeInside<RelayProbeServer>("relays", m_mint, ExitRelayId, ipv4(ExitRelay));
        for (std::size_t i = 0; i < EntryRelays.size(); ++i)
            m_entries[i] = makeInside<RelayStandIn>("relays", m_mint, RelayStandIn::Role::Entry, ipv4(EntryRelays[i]));
        m_server = makeInside<GameServer>(
            "server", Server, std::vector<std::uint16_t>{GamePort, OtherPort}, TcpPort);
        m_ok = m_server && m_server->isValid();
    }
    GameNetwork(const GameNetwork&) = delete;
    GameNetwork& operator=(const GameNetwork&) = delete;

    bool isValid() const { return m_ok; }
    const NetworkNamespaces& namespaces() const { return m_namespaces; }
    std::string gameHost() const { return m_namespaces.pathOf(GameRole); }
    const GameServer& server() const { return *m_server; }
    const RelayStandIn& exitRelay() const { return *m_exit; }
    const RelayStandIn& entryRelay(std::size_t index) const { return *m_entries.at(index); }
    // The exit relay's probe port, on its address; its table starts empty.
    RelayProbeServer& exitProbe() const { return *m_exitProbe; }
    // The relays' secret: a service stand-in that mints with it issues
    // tickets these relays accept.
    const TicketMint& mint() const { return m_mint; }

    // The configuration line of a new session: the exit relay, then both
    // entry relays, each with a ticket of its own.
    std::string configLine() const
    {
        std::string relays = relayJson(1, "exit", ExitRelay, *m_exit, m_mint.issue(1, 8, 3600));
        for (std::size_t i = 0; i < EntryRelays.size(); ++i) {
            const auto id = static_cast<std::uint32_t>(10 + i);
            relays += "," + relayJson(id, "entry", EntryRelays[i], *m_entries[i], m_mint.issue(id, 0, 3600));
        }
        return "{\"type\":\"config\",\"maxPaths\":2,\"relays\":[" + relays + "]}";
    }

    // Puts this thread into the game host until leaveGameHost(): the
    // sockets it opens and the programs it starts from then on are the game
    // host's.
    bool enterGameHost() { return m_namespaces.enter(GameRole); }
    void leaveGameHost() { m_namespaces.leave(); }

    // The game host's mangle table, where sluicer's rules live.
    std::string gameHostMangleTable() const
    {
        return m_namespaces.exec(GameRole, {"/usr/sbin/iptables-save", "-t", "mangle"}).output;
    }

private:
    static std::uint32_t ipv4(const char* text)
    {
        in_addr address{};
        ::inet_pton(AF_INET, text, &address);
        return address.s_addr;
    }

    static std::string relayJson(std::uint32_t id, const std::string& role, const char* host,
        const RelayStandIn& relay, const TicketMint::Issued& issued)
    {
        return "{\"serverId\":" + std::to_string(id) + ",\"role\":\"" + role + "\",\"host\":\"" + host
            + "\",\"port\":" + std::to_string(relay.port()) + ",\"sessionId\":\"" + issued.sessionIdHex()
            + "\",\"ticket\":\"" + issued.ticketBase64() + "\",\"sessionKey\":\"" + issued.keyHex()
            + "\",\"expiresInMs\":600000}";
    }

    bool connect() const
    {
        const NetworkNamespaces& n = m_namespaces;
        return n.link(GameRole, std::string(GameHost) + "/24", "router", "198.18.1.1/24")
            && n.link("relays", std::string(ExitRelay) + "/24", "router", "198.18.2.1/24")
            && n.run("relays", {"addr", "add", std::string(EntryRelays[0]) + "/24", "dev", "vrouter"})
            && n.run("relays", {"addr", "add", std::string(EntryRelays[1]) + "/24", "dev", "vrouter"})
            && n.link("server", std::string(Server) + "/24", "router", "198.19.0.1/24")
            && n.run(GameRole, {"route", "add", "default", "via", "198.18.1.1"})
            && n.run("relays", {"route", "add", "default", "via", "198.18.2.1"})
            && n.run("server", {"route", "add", "default", "via", "198.19.0.1"})
            && n.setSetting("router", "net/ipv4/ip_forward", "1");
    }

    // An object whose sockets and threads belong to the role's namespace.
    template<typename T, typename... Arguments>
    std::unique_ptr<T> makeInside(const std::string& role, Arguments&&... arguments) const
    {
        std::unique_ptr<T> made;
        m_namespaces.inside(role, [&] { made = std::make_unique<T>(std::forward<Arguments>(arguments)...); });
        return made;
    }

    NetworkNamespaces m_namespaces{{GameRole, "router", "relays", "server"}};
    bool m_ok = false;
    TicketMint m_mint;
    std::unique_ptr<RelayStandIn> m_exit;
    std::unique_ptr<RelayProbeServer> m_exitProbe;
    std::array<std::unique_ptr<RelayStandIn>, 2> m_entries;
    std::unique_ptr<GameServer> m_server;
};
