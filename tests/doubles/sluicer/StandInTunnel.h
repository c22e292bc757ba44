#pragma once

#include "tunnel/RelayTunnel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// A relay tunnel the test drives. Whether its sockets open and whether the
// exit relay acknowledges are the test's to say; by default the exit relay
// never does, so READY belongs to the real tunnel. What happens when it greets
// the relays (a stop, a fatal condition) is up to the test too. The game's
// datagrams sent into it are kept, and the test plays the exit relay's
// answers with answer().
class StandInTunnel : public sluicer::RelayTunnel {
public:
    using Bytes = std::vector<unsigned char>;

    struct Script {
        bool socketsOpen = true;
        std::function<void()> onGreeting;
        bool exitAcknowledges = false;
    };

    struct Datagram {
        std::uint32_t address; // network order
        std::uint16_t port;    // host order
        Bytes payload;
    };

    // Outlives the tunnel, which the run owns.
    class Record {
    public:
        std::atomic<int> pathCount{0};
        std::atomic<int> renewals{0};
        std::atomic<int> lastRenewedServer{0};
        std::atomic<bool> threadsStopped{false};
        std::atomic<bool> closed{false};

        std::vector<Datagram> sent() const;
        void noteSent(Datagram datagram);

    private:
        mutable std::mutex m_lock;
        std::vector<Datagram> m_sent;
    };

    StandInTunnel(Script script, Record& record);

    void setDataSink(DataSink sink) override { m_sink = std::move(sink); }
    void sendGameDatagram(std::uint32_t address, std::uint16_t port, const unsigned char* payload,
        std::size_t length) override;
    bool openPaths(sluicer::RelayPlan plan) override;
    void startThreads() override { }
    void greetAll() override;
    bool exitPathEstablished() override { return m_script.exitAcknowledges; }
    void renew(const sluicer::SessionRenewal& renewal) override;
    void stopThreads() override { m_record.threadsStopped = true; }
    void close() override { m_record.closed = true; }

    // The exit relay hands back an answer of the server at `server`:`port`.
    void answer(const char* server, std::uint16_t port, const Bytes& payload);

private:
    Script m_script;
    Record& m_record;
    DataSink m_sink;
};
