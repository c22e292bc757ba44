#pragma once

#include "RelayStreamServer.h"

#include <cstdint>
#include <netinet/in.h>

// One stream of the relay stand-in's TCP side, from the hello to the last
// byte, on its own thread. Owns both sockets and closes them when it ends.
//
//   hello -> destination -> reply -> relay frames both ways -> closed
//
// Either side closing at a frame boundary is a clean end: the other side gets
// the close once everything queued for it went out. A frame cut by the
// proxy's close, or anything that does not open, ends the stream at once.
class RelayStream {
public:
    RelayStream(RelayStreamServer& server, const TicketMint& mint, int client, int wake);
    ~RelayStream();
    RelayStream(const RelayStream&) = delete;
    RelayStream& operator=(const RelayStream&) = delete;

    void run();

private:
    // Bytes waiting for a socket, sent from `sent` on.
    struct Outgoing {
        RelayCrypto::Bytes bytes;
        std::size_t sent = 0;

        std::size_t waiting() const { return bytes.size() - sent; }
        void append(const RelayCrypto::Bytes& more);
    };
    enum class Step { Going, Done };

    bool readHello(RelayCrypto::Bytes& hello);
    bool acceptHello(const RelayCrypto::Bytes& hello);
    bool connectDestination();
    bool sendReply();
    RelayCrypto::Bytes buildReply(RelayStreamServer::ReplyFault fault);
    void relay();
    Step onClientReadable();
    Step openFrames();
    Step onFrame(const RelayCrypto::Bytes& plaintext);
    Step onUpstreamReadable();
    void sendDown(const RelayCrypto::Bytes& payload);
    void dribble(const RelayCrypto::Bytes& frame);
    RelayCrypto::Bytes sealFrame(const RelayCrypto::Bytes& plaintext);
    // False when the socket failed.
    bool flush(int fd, Outgoing& out);
    bool writeAll(const RelayCrypto::Bytes& bytes);
    bool waitFor(int fd, short events, int timeoutMs);

    RelayStreamServer& m_server;
    const TicketMint& m_mint;
    int m_client = -1;
    int m_upstream = -1;
    const int m_wake;

    RelayCrypto::Bytes m_sessionId;
    RelayCrypto::Bytes m_sessionKey;
    RelayCrypto::Bytes m_clientNonce;
    RelayCrypto::Bytes m_serverNonce;
    RelayCrypto::Bytes m_upKey;   // proxy to relay
    RelayCrypto::Bytes m_downKey; // relay to proxy
    sockaddr_in m_destination{};
    std::uint64_t m_upCounter = 0;
    std::uint64_t m_downCounter = 0;
    bool m_firstDownFrame = true;

    RelayCrypto::Bytes m_received; // proxy bytes not yet opened, from m_receivedAt on
    std::size_t m_receivedAt = 0;
    Outgoing m_toUpstream;
    Outgoing m_toClient;
    bool m_clientClosed = false;   // the proxy sent its close at a frame boundary
    bool m_upstreamClosed = false; // the destination sent its close
    bool m_cut = false;            // a fault closed the stream mid-frame on purpose
    bool m_stalled = false;        // a fault stopped the stream mid-frame on purpose
};
