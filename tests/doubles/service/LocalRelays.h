#pragma once

#include "TicketMint.h"
#include "TunnelEndpoints.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <vector>

class RelayProbeServer;
class RelayStandIn;

// Exit relays of the tunnel on this computer's loopback, each with its probe
// port, for the stand-in program the local run starts: the service lists
// them, with tickets they accept, so the application finds relays that answer
// and measures them. Their leg to a game server is unknown (no game server
// here), and the traffic they carry goes no further than loopback.
class LocalRelays
{
public:
    // The most the stand-in program starts.
    static constexpr int MaxCount = 5;

    // count relays (clamped to 0..MaxCount) sharing the relays' secret.
    LocalRelays(int count, const QByteArray &secret);
    ~LocalRelays();
    LocalRelays(const LocalRelays &) = delete;
    LocalRelays &operator=(const LocalRelays &) = delete;

    // The service's lines for them, ids from 1, each in a place of its own.
    QList<TunnelEndpoints::Relay> relays() const;

private:
    struct Relay
    {
        std::unique_ptr<RelayStandIn> tunnel;
        std::unique_ptr<RelayProbeServer> probe;
    };

    TicketMint m_mint;
    std::vector<Relay> m_relays;
};
