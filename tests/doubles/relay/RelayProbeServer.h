#pragma once

#include "TicketMint.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ProbeRequest;

// A relay's HTTP probe port: GET /probe?ip=<address>&port=<port>[&proto=dvoice]
// answers 200 {"rttMs": n} from a table of targets, but only to a request
// whose X-ZQ-Ticket header is the base64 of a ticket the mint verifies for
// this relay's id; anything else gets 401. A target missing from the table
// gets 502 {"error": "unreachable"}, a request without ip or a numeric port
// 400, another path 404. Every answer closes its connection; a head that is
// no HTTP/1.x request, or grows past MaxRequestBytes, closes without one.
//
// Switches stand for relays that misbehave: refuse the next tickets anyway,
// fail with a status of the test's own (a 500), redirect every probe, never
// answer, or answer with a body of the test's own.
// Every request that parses is recorded, switches or not.
//
// One thread serves everything; every accessor takes the one lock.
class RelayProbeServer {
public:
    struct Probe {
        std::string path;
        std::string query;                 // as sent, without the "?"
        std::optional<std::string> ticket; // the X-ZQ-Ticket value, when sent
    };

    static constexpr std::size_t MaxRequestBytes = 8192;

    RelayProbeServer(const TicketMint& mint, std::uint32_t relayId, std::uint32_t address = htonl(INADDR_LOOPBACK));
    ~RelayProbeServer();
    RelayProbeServer(const RelayProbeServer&) = delete;
    RelayProbeServer& operator=(const RelayProbeServer&) = delete;

    std::uint32_t relayId() const { return m_relayId; }
    std::uint32_t address() const { return m_address; } // network order
    std::uint16_t port() const { return m_port; }       // host order

    // The round-trip time reported for a target, matched on the decoded ip
    // text and the port, whatever the proto.
    void setRtt(const std::string& ip, std::uint16_t port, double milliseconds);
    // The next `count` probes whose ticket verifies get 401 all the same.
    void refuseNext(int count);
    // Probes that pass the ticket check get this status and an error body;
    // 0 turns it off.
    void failWith(int status);
    // Every probe gets 302 to this location; empty turns it off.
    void redirectTo(std::string location);
    // Probes are read and recorded, and their connections held open unanswered.
    void setSilent(bool silent);
    // Answers a probe that passed the ticket check with 200 and this body in
    // place of the table's; empty turns it off.
    void setBody(std::string body);

    std::vector<Probe> probes() const;
    void clearProbes();

private:
    struct Connection {
        int fd = -1;
        std::string received;
        std::string sending;
        bool held = false;
    };
    struct Reply {
        int status = 200;
        std::string headers;
        std::string body;
    };

    void serve();
    void acceptAll();
    // false once the connection is done with.
    bool onReadable(Connection& connection);
    bool onWritable(Connection& connection);
    Reply answer(const ProbeRequest& request);
    Reply measured(const ProbeRequest& request) const;

    const TicketMint& m_mint;
    const std::uint32_t m_relayId;
    const std::uint32_t m_address;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    int m_wake = -1;

    mutable std::mutex m_lock;
    std::map<std::pair<std::string, std::uint16_t>, double> m_rtts;
    int m_refuseNext = 0;
    int m_failure = 0;
    std::string m_redirect;
    bool m_silent = false;
    std::string m_body;
    std::vector<Probe> m_probes;
    std::vector<Connection> m_connections; // the serving thread's own
    std::thread m_thread;
};
