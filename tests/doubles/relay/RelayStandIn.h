#pragma once

#include "GcmOpener.h"
#include "NatTable.h"
#include "RelayStreamServer.h"
#include "SequenceWindow.h"
#include "TicketMint.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <thread>
#include <vector>

// A relay of the tunnel on loopback (or any local address), for tests and the
// local run. As an exit relay it checks hellos against the mint and answers
// sealed acknowledgements, forwards data to the game server and seals its
// answers back to every address the session was heard from, echoes time
// pings, forgets a session on close, passes over copies of an exit packet
// that came by several paths, and refuses with a sealed refusal when told to.
// As an entry relay it unwraps packets for the exit relay and wraps the exit
// relay's answers. Either can delay, drop, duplicate, reorder or forge what it
// sends back.
//
// One thread serves everything; every accessor takes the one lock.
class RelayStandIn {
public:
    enum class Role { Exit, Entry };

    struct Faults {
        int dropNext = 0;                  // drop this many of the next packets
        bool duplicate = false;            // send everything twice
        bool reorder = false;              // hold each packet until the next one went
        std::chrono::milliseconds delay{0};
        bool forge = false;                // add a copy with a broken tag and one with a wrong session id
    };

    struct Seen {
        int hellos = 0;        // hellos that verified
        int badHellos = 0;     // hellos that did not
        int data = 0;          // exit data packets forwarded to a game server
        int duplicates = 0;    // exit data packets passed over as copies
        int keepalives = 0;
        int timePings = 0;
        int closes = 0;
        int wrapped = 0;       // packets an entry relay passed on to its exit relay
        int rejected = 0;      // anything that did not open
        int sentBack = 0;      // packets sent to sluicer (acknowledgements, answers, copies and forgeries)
        int helloTos = -1;     // the TOS byte of the last hello, which always comes from sluicer itself

        bool operator==(const Seen&) const = default;
    };

    RelayStandIn(const TicketMint& mint, Role role, std::uint32_t address = htonl(INADDR_LOOPBACK));
    ~RelayStandIn();
    RelayStandIn(const RelayStandIn&) = delete;
    RelayStandIn& operator=(const RelayStandIn&) = delete;

    std::uint32_t address() const { return m_address; } // network order
    std::uint16_t port() const { return m_port; }       // host order
    // The TCP side for the proxy's encrypted streams, listening on the same
    // address and port number as the UDP tunnel.
    RelayStreamServer& stream() const { return *m_stream; }

    // A game server as the game knows it and where it really listens (IPv4 in
    // network order, ports in host order): as a NAT between the exit relay and
    // the servers would, the exit relay sends what is meant for the one to the
    // other, and the other's answers come back under the first.
    void natServer(std::uint32_t seenAddress, std::uint16_t seenPort, std::uint32_t realAddress,
        std::uint16_t realPort);
    void setRefusing(bool refusing);
    void setSilent(bool silent); // verifies hellos but never acknowledges
    void setFaults(Faults faults);
    Seen seen() const;
    // The counts once nothing new has been seen for five looks 10 ms apart:
    // what was already on its way when the caller's own wait ended is in.
    Seen seenOnceQuiet() const;
    std::size_t sessionCount() const;

private:
    struct Session {
        RelayCrypto::Bytes sessionId;
        RelayCrypto::Bytes key;
        std::vector<sockaddr_in> clients; // every address heard from
        std::shared_ptr<GcmOpener> opener; // made with the key
        std::uint64_t nextSequence = 1;
        SequenceWindow seenSequences;
        int upstream = -1;
    };
    struct Outgoing {
        std::chrono::steady_clock::time_point due;
        RelayCrypto::Bytes packet;
        sockaddr_in to{};
    };

    // Buffers for one batch of client datagrams, kept for the serving thread's life.
    struct ClientBatch {
        static constexpr std::size_t Size = 32;
        std::vector<RelayCrypto::Bytes> buffers = std::vector<RelayCrypto::Bytes>(Size, RelayCrypto::Bytes(70000));
        std::vector<sockaddr_in> from = std::vector<sockaddr_in>(Size);
        std::vector<std::vector<char>> control = std::vector<std::vector<char>>(Size, std::vector<char>(64));
    };

    void serve();
    void receiveClientDatagrams(ClientBatch& batch);
    void onClientDatagram(const unsigned char* packet, std::size_t length, const sockaddr_in& from, int tos);
    void onHello(const RelayCrypto::Bytes& packet, const sockaddr_in& from, int tos);
    void onSealed(Session& session, const unsigned char* packet, std::size_t length, const sockaddr_in& from);
    void onExitData(Session& session, std::uint64_t sequence, const RelayCrypto::Bytes& plaintext);
    void onUpstreamDatagram(Session& session);
    RelayCrypto::Bytes seal(Session& session, unsigned char kind, const RelayCrypto::Bytes& plaintext);
    void emit(const RelayCrypto::Bytes& packet, const sockaddr_in& to);
    void flushDue();
    void rememberClient(Session& session, const sockaddr_in& from);
    void forget(const RelayCrypto::Bytes& sessionId);

    const TicketMint& m_mint;
    const Role m_role;
    std::uint32_t m_address;
    std::uint16_t m_port = 0;
    int m_socket = -1;
    int m_wake = -1;
    std::unique_ptr<RelayStreamServer> m_stream;

    mutable std::mutex m_lock;
    std::map<RelayCrypto::Bytes, Session> m_sessions;
    bool m_refusing = false;
    bool m_silent = false;
    Faults m_faults;
    NatTable m_nat;
    Seen m_seen;
    std::deque<Outgoing> m_outgoing;
    RelayCrypto::Bytes m_plaintext; // the serving thread's, for the packet at hand
    std::optional<Outgoing> m_held;
    std::thread m_thread;
};
