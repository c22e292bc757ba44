#pragma once

#include "relaystream/StreamKey.h"
#include "tcpproxy/GameTcpProxyWorker.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class QTcpSocket;

// One game connection and its relay stream, on the proxy thread.
//
//   querying ──answer──▶ connecting ──connected──▶ handshaking ──reply──▶ established
//      │                     │                         │                      │
//      └─ limit, refusal ────┴──── limit, failure ─────┘            one side done: the
//                                                                   other closes gracefully
//   Any failure, a time limit or both sides done: closed (aborted, deletion
//   scheduled). Destruction settles the counters.
//
// Every connection is made with the session as context and every handler
// starts by looking at `closed`, so nothing runs for a session that is ending.
class GameTcpProxy::Session : public QObject {
public:
    Session(Worker& worker, QTcpSocket* gameSocket, QObject* holder);
    ~Session() override;

    void queryDestination();
    // Aborts an established session whose relay began a frame longer than
    // the relay limit ago and has not sent the rest.
    void checkFrameOverdue(std::chrono::steady_clock::time_point now);
    // The ticket's blob in a type-1 frame, when this session is established
    // for the same relay session; a failed send aborts.
    void offerRenewal(const TunnelTicket& ticket);

private:
    // Relay bytes not yet opened as frames: room for one read of 64 KiB
    // behind at most one incomplete frame.
    class ReceiveBuffer {
    public:
        static constexpr std::size_t ReadSize = 65536;
        ReceiveBuffer();
        std::size_t size() const { return m_end - m_begin; }
        const unsigned char* data() const { return m_bytes.get() + m_begin; }
        // Moves what is left to the front when a read would not fit behind it.
        unsigned char* readSpace();
        void grow(std::size_t count) { m_end += count; }
        void consume(std::size_t count);

    private:
        static constexpr std::size_t Capacity = ReadSize + StreamProtocol::MaxFrameSize;
        std::unique_ptr<unsigned char[]> m_bytes;
        std::size_t m_begin = 0;
        std::size_t m_end = 0;
    };

    void onQueryConnected();
    void onQueryReply();
    void connectRelay(std::uint32_t address, std::uint16_t port);
    void onRelayConnected();
    void onHandshakeReply();
    void pumpGameToRelay();
    void pumpRelayToGame();
    bool sendFrame(std::uint8_t type, const unsigned char* payload, std::size_t length);
    void checkClosed();
    void abort();

    // Unconnected, with nothing left to read.
    static bool isDone(const QTcpSocket& socket);
    bool isRelayDone() const;
    bool holdsWholeFrame() const;
    // After a pump: the frame at the front of the buffer is waited for when
    // the relay had nothing more and only part of it is here.
    void noteFrameWait(bool relayHadNoMore);
    void wipeSessionKey();

    Worker& m_worker;
    QTcpSocket* m_gameSocket;
    QTcpSocket* m_querySocket = nullptr;
    QTcpSocket* m_relaySocket = nullptr;
    bool m_established = false;
    bool m_closed = false;
    bool m_queryTrusted = false;
    QString m_destination;
    std::array<unsigned char, StreamProtocol::HelloSize> m_hello{};
    std::array<unsigned char, StreamProtocol::SessionIdSize> m_sessionId{};
    std::array<unsigned char, StreamProtocol::SessionKeySize> m_sessionKey{};
    std::array<unsigned char, StreamProtocol::HandshakeNonceSize> m_clientNonce{};
    StreamKey m_sessionKeyHolder;
    StreamKey m_c2sKey;
    StreamKey m_s2cKey;
    std::uint64_t m_sendCounter = 0;
    std::uint64_t m_receiveCounter = 0;
    // Made at the handshake: sessions that never get there cost no buffer.
    std::unique_ptr<ReceiveBuffer> m_receiveBuffer;
    // When the relay began the frame it has not finished (the one after
    // m_frameWaitedAt frames), while the proxy waits for its rest.
    std::optional<std::chrono::steady_clock::time_point> m_frameBegun;
    std::uint64_t m_frameWaitedAt = 0;
};
