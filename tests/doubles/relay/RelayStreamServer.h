#pragma once

#include "NatTable.h"
#include "TicketMint.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class RelayStream;

// The exit relay's TCP side for tests: the encrypted byte stream that carries
// one game TCP connection ("zq-tcp-v1"). For each connection it reads the
// hello, checks its ticket through the mint and opens the sealed destination,
// connects there, answers with its reply, derives the two stream keys and
// then moves bytes: frames from the proxy are opened and their payload goes
// to the destination, the destination's bytes go back sealed in frames. A
// type-1 frame (a ticket renewal) is taken and counted only when the mint
// accepts its blob and it names the stream's session; anything else that does
// not open, or any other frame type, closes the stream.
//
// Switches stand for a relay that misbehaves; they take effect for streams
// already running at their next step. Written from the byte layouts alone,
// with the stand-in's own crypto, so that it cannot share a fault with the
// application's proxy.
//
// One thread accepts; every stream runs on a thread of its own, so many
// streams move data at once. Every accessor takes the one lock.
class RelayStreamServer {
public:
    // A reply field made wrong. The header fields are changed before the tag
    // is computed, so the tag verifies and only the field itself is wrong;
    // the server nonce and the tag are changed after it.
    enum class ReplyFault { None, Magic, Type, Kind, Sequence, SessionId, ServerNonce, Tag };
    // What becomes of the first frame carrying the destination's bytes.
    enum class FrameFault {
        None,
        RenewalToProxy, // a type-1 frame goes first, as only the proxy may send
        RepeatCounter,  // the frame is sent twice, under the same counter
        BadLength,      // a header announcing `badLength` and 16 stray bytes instead
        CloseMidFrame,  // half the frame, then the connection closes
        StallMidFrame,  // half the frame, then nothing more on an open connection
        DribbleFrame,   // the frame a byte at a time, DribbleGapMs apart, then nothing more
    };

    struct Switches {
        bool noReply = false;          // the hello is taken, the reply never comes
        ReplyFault replyFault = ReplyFault::None;
        bool replyByteByByte = false;  // the reply's bytes go out one write each
        std::string frameWithReply;    // when set, a data frame with these bytes shares the reply's write
        FrameFault frameFault = FrameFault::None;
        std::uint16_t badLength = 0x4002;
        bool stopReading = false;      // nothing more is read from the proxy
    };

    struct Counters {
        int streams = 0;        // hellos taken and destinations reached
        int badHellos = 0;      // hellos refused (a connection closed before any byte is none)
        int unreachable = 0;    // destinations that refused or did not answer
        int renewals = 0;       // renewal frames taken
        int brokenStreams = 0;  // streams closed for a frame that did not open, a bad renewal or type, or a cut frame
        int cleanCloses = 0;    // proxies that closed at a frame boundary
        int active = 0;         // streams being served now
        std::uint64_t bytesUp = 0;   // payload bytes delivered to destinations
        std::uint64_t bytesDown = 0; // payload bytes sealed back to proxies
    };

    // Listens on the address (network order) and port (host order; 0 for any).
    RelayStreamServer(const TicketMint& mint, std::uint32_t address, std::uint16_t port = 0);
    ~RelayStreamServer();
    RelayStreamServer(const RelayStreamServer&) = delete;
    RelayStreamServer& operator=(const RelayStreamServer&) = delete;

    // False when the port could not be bound; the server then serves nothing.
    bool isListening() const { return m_listener >= 0; }
    std::uint32_t address() const { return m_address; } // network order
    std::uint16_t port() const { return m_port; }       // host order

    // A destination as the hello names it and where it really is (addresses
    // in network order, ports in host order), as a NAT in front of the game
    // servers would map it.
    void natServer(std::uint32_t seenAddress, std::uint16_t seenPort, std::uint32_t realAddress,
        std::uint16_t realPort);
    // The server nonce of every reply from now on, for known answers; nullopt
    // goes back to fresh random ones.
    void setServerNonce(std::optional<RelayCrypto::Bytes> nonce);
    void setSwitches(Switches switches);
    Switches switches() const;
    Counters counters() const;
    // The destination of every stream taken, "a.b.c.d:port" as the hello
    // named it, in the order taken.
    std::vector<std::string> destinations() const;

private:
    friend class RelayStream;
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void acceptLoop();
    void startStream(int client);
    void reapFinished();

    // For the streams: everything under the lock.
    template <typename Change>
    void record(Change change)
    {
        const std::lock_guard guard(m_lock);
        change(m_counters);
    }
    sockaddr_in realDestination(const sockaddr_in& seen) const;
    RelayCrypto::Bytes nextServerNonce() const;
    void noteDestination(std::string destination);

    const TicketMint& m_mint;
    const std::uint32_t m_address;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    int m_wake = -1;

    mutable std::mutex m_lock;
    Switches m_switches;
    Counters m_counters;
    NatTable m_nat;
    std::optional<RelayCrypto::Bytes> m_serverNonce;
    std::vector<std::string> m_destinations;

    std::list<Running> m_running; // the accepting thread's own until the destructor joins it
    std::thread m_acceptor;
};
