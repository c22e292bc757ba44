// The relay stand-in's TCP stream on its own, driven with the known answers
// of stream_vectors (made with python3-cryptography) and with raw bytes built
// here from the byte layouts, so that its checks are known to bite before the
// proxy's tests rely on them.
#include "RelayStandIn.h"
#include "RelayStreamServer.h"
#include "StandInProgram.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Bytes = RelayCrypto::Bytes;
using namespace std::chrono_literals;
using Fault = RelayStreamServer::ReplyFault;
using FrameFault = RelayStreamServer::FrameFault;

namespace {

// Milliseconds: the default limit of each single wait in receive, and roughly the limit of a whole
// run of eventually.
constexpr int WaitMs = 3000;

// Takes two digits at a time, so "0aff" gives 0x0A, 0xFF. An odd last digit is dropped, and a pair
// that does not start with a hex digit makes stoi throw.
Bytes fromHex(const std::string& text)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Each row is a name and its bytes in hex, parted by white space; blank lines and # lines are
// skipped, and a later row replaces an earlier one of the same name. The file is read once, on
// first use, and a static local's initialisation is safe when several threads get there together.
const std::map<std::string, Bytes>& vectors()
{
    static const std::map<std::string, Bytes> loaded = [] {
        std::map<std::string, Bytes> rows;
        std::ifstream file(STREAM_VECTORS_FILE);
        for (std::string line; std::getline(file, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string name, hex;
            words >> name >> hex;
            rows[name] = fromHex(hex);
        }
        return rows;
    }();
    return loaded;
}

// A name the file lacks throws std::out_of_range, which fails the test that asked instead of
// letting it compare against empty bytes.
const Bytes& v(const std::string& name)
{
    return vectors().at(name);
}

// Built into fresh storage: appending to a short vector trips GCC 12's
// bounds warning on the reallocation.
Bytes concat(const Bytes& first, const Bytes& second)
{
    Bytes joined(first.size() + second.size());
    std::copy(first.begin(), first.end(), joined.begin());
    std::copy(second.begin(), second.end(), joined.begin() + static_cast<std::ptrdiff_t>(first.size()));
    return joined;
}

// The range must lie within the bytes; nothing checks it here, so callers test the size of
// received data first where it matters.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
        bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// Twelve bytes: four zeros, then the counter with its highest byte first. Counter 258 (0x0102)
// gives ten zeros, then 01 02.
Bytes frameNonce(std::uint64_t counter)
{
    Bytes nonce{0, 0, 0, 0};
    for (int shift = 56; shift >= 0; shift -= 8)
        nonce.push_back(static_cast<unsigned char>(counter >> shift));
    return nonce;
}

// The two-byte header holds the plaintext's length without the 16-byte tag, and is authenticated
// along with it. A full frame of 1 + 16384 bytes announces 0x4001 and takes 2 + 16385 + 16 bytes
// on the wire.
Bytes sealFrame(const Bytes& key, std::uint64_t counter, const Bytes& plaintext)
{
    const Bytes length{static_cast<unsigned char>(plaintext.size() >> 8),
        static_cast<unsigned char>(plaintext.size() & 0xFF)};
    return concat(length, RelayCrypto::gcmSeal(key, frameNonce(counter), length, plaintext));
}

// The leading 0 is the frame type for data; the payload follows it.
Bytes dataPlaintext(const std::string& text)
{
    return concat(Bytes{0}, Bytes(text.begin(), text.end()));
}

// A hello as the proxy builds it, for a ticket and key and destination of the
// test's choosing.
Bytes buildHello(const Bytes& key, const Bytes& ticket, const Bytes& clientNonce, const Bytes& destination)
{
    // The 20-byte header is four fixed bytes, the session id copied from the ticket's bytes 8 to
    // 15, and a sequence of zeros. Ticket and client nonce follow in the clear, and all of it is
    // authenticated by the seal.
    Bytes hello = concat(concat(Bytes{0xCA, 0xFE, 0x04, 0x10}, slice(ticket, 8, 8)), Bytes(8, 0));
    hello = concat(concat(hello, ticket), clientNonce);
    // The seal's nonce is a fixed four-byte prefix and the client nonce's first eight bytes. The
    // reply uses the prefix 0 0 0 4 with the server nonce, so the two never share a nonce under
    // the same key.
    const Bytes nonce = concat(Bytes{0, 0, 0, 3}, slice(clientNonce, 0, 8));
    return concat(hello, RelayCrypto::gcmSeal(key, nonce, hello, destination));
}

// The address is already in network order, so its bytes are taken as they lie in memory; the port
// is in host order and is split by hand, 443 becoming 01 BB.
Bytes destinationOf(std::uint32_t address, std::uint16_t port)
{
    const auto* raw = reinterpret_cast<const unsigned char*>(&address);
    return Bytes{raw[0], raw[1], raw[2], raw[3], static_cast<unsigned char>(port >> 8),
        static_cast<unsigned char>(port & 0xFF)};
}

// A TCP echo on loopback: every byte back on the same connection, and the
// close after the peer's close.
class TcpEcho {
public:
    // The port is left at 0, so the kernel chooses one and tests running side by side do not
    // collide. It is read back before the acceptor starts.
    TcpEcho()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        ::listen(m_listener, 64);
        socklen_t length = sizeof local;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~TcpEcho()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        // The shutdown above makes the blocked accept return with an error. Only after this join
        // may m_echoes be walked, as the acceptor adds to it. Each echo thread ends when its peer
        // closes, so whatever holds connections to the echo has to let go of them for the joins
        // below to finish.
        m_acceptor.join();
        for (std::thread& t : m_echoes)
            t.join();
        ::close(m_listener);
    }
    std::uint16_t port() const { return m_port; }
    std::uint64_t received() const { return m_received.load(); }

private:
    void acceptLoop()
    {
        for (;;) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            m_echoes.emplace_back([this, fd] { echo(fd); });
        }
    }
    // Blocking on purpose: while the peer does not read, send waits and nothing more is received,
    // so a slow reader holds back the sender through the echo as well.
    void echo(int fd)
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            m_received += static_cast<std::uint64_t>(n);
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t w = ::send(fd, buffer + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
                if (w <= 0)
                    break;
                sent += w;
            }
        }
        ::close(fd);
    }

    int m_listener = -1;
    std::uint16_t m_port = 0;
    // Added to by the echo threads while the test's own thread reads it.
    std::atomic<std::uint64_t> m_received{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_echoes;
};

// The proxy's end of one stream, raw.
class StreamClient {
public:
    // The socket blocks. A failed connect is kept in m_connected and does not throw; later sends
    // and receives then simply yield nothing.
    explicit StreamClient(std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    }
    ~StreamClient() { ::close(m_fd); }
    StreamClient(const StreamClient&) = delete;
    StreamClient& operator=(const StreamClient&) = delete;

    bool connected() const { return m_connected; }
    int fd() const { return m_fd; }
    void send(const Bytes& bytes)
    {
        // A send may take only part of the bytes, so it goes on from where it stopped. Failure
        // ends it silently, because many tests write to a relay that may already have closed; what
        // the relay did is judged by reading. MSG_NOSIGNAL keeps such a write from killing the
        // process with SIGPIPE.
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }
    // Closes one direction only: the relay sees the end of the proxy's bytes while its remaining
    // frames and its own close can still be read.
    void closeWrite() { ::shutdown(m_fd, SHUT_WR); }
    // Exactly `count` bytes, or fewer when the relay closed or went quiet.
    Bytes receive(std::size_t count, int waitMs = WaitMs)
    {
        Bytes bytes(count);
        std::size_t got = 0;
        while (got < count) {
            // The limit starts anew for every piece that arrives, so a slow but steady relay is
            // not cut off.
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, waitMs) <= 0)
                break;
            const ssize_t n = ::recv(m_fd, bytes.data() + got, count - got, 0);
            if (n <= 0) {
                // Set only by an end of stream or a socket error, never by a timeout;
                // closedByRelay needs that difference.
                m_closed = true;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    // True when the relay closed (or reset) the connection with nothing more to read.
    bool closedByRelay()
    {
        Bytes rest = receive(1);
        // A byte still arriving means the relay had more to say, and a mere timeout leaves
        // m_closed false; both count as not closed.
        return rest.empty() && m_closed;
    }
    // The next frame's plaintext under the key and counter; empty when it does not open.
    std::optional<Bytes> receiveFrame(const Bytes& key, std::uint64_t counter)
    {
        const Bytes header = receive(2);
        if (header.size() != 2)
            return std::nullopt;
        // The header's length leaves out the tag, hence the 16 more bytes read below: a header of
        // 00 17 is followed by 23 + 16 = 39 bytes.
        const std::size_t length = (std::size_t{header[0]} << 8) | header[1];
        const Bytes rest = receive(length + 16);
        if (rest.size() != length + 16)
            return std::nullopt;
        return RelayCrypto::gcmOpen(key, frameNonce(counter), header, rest);
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
};

// For results that the relay's threads bring about in their own time. Tries every 5 ms, 600 times,
// and once more at the end, so a condition that came true during the last sleep still counts.
template <typename Condition>
bool eventually(Condition condition)
{
    for (int i = 0; i < WaitMs / 5; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// Gives each test a fresh relay with an echo as its destination. The members' order matters: they
// are destroyed from the last up, so the server joins its streams and closes their sockets while
// the mint it refers to still exists and before the echo waits for its connections to end.
class RelayStreamServerTest : public ::testing::Test {
protected:
    RelayStreamServerTest()
    {
        in_addr seen{};
        ::inet_pton(AF_INET, "203.0.113.7", &seen);
        // The known hello names a fixed public destination; this mapping leads it to the echo, so
        // the sealed bytes can stay as they are.
        m_server.natServer(seen.s_addr, 443, htonl(INADDR_LOOPBACK), m_echo.port());
    }

    // A stream through the known answers' handshake, its reply checked.
    std::unique_ptr<StreamClient> knownStream()
    {
        // The reply and both stream keys depend on the server nonce, so it has to be fixed before
        // the hello goes out; with a random one neither the known reply nor the known frames would
        // match.
        m_server.setServerNonce(v("server_nonce"));
        auto client = std::make_unique<StreamClient>(m_server.port());
        client->send(v("hello"));
        EXPECT_EQ(client->receive(52), v("reply"));
        return client;
    }
    RelayStreamServer::Counters counters() const { return m_server.counters(); }

    TcpEcho m_echo;
    // Built from the vectors' secret, without which the ticket inside the known hello would be
    // refused.
    TicketMint m_mint{v("mint_secret")};
    RelayStreamServer m_server{m_mint, htonl(INADDR_LOOPBACK)};
};

// Walks one stream from handshake to close against fixed bytes. The relay's answers are compared
// whole where the echo's chunks are predictable, and frame by frame where they are not.
TEST_F(RelayStreamServerTest, AnswersTheKnownHelloWithTheKnownReplyAndFrames)
{
    ASSERT_TRUE(m_server.isListening());
    std::unique_ptr<StreamClient> client = knownStream();

    client->send(v("c2s_frame_0"));
    EXPECT_EQ(client->receive(v("s2c_frame_0").size()), v("s2c_frame_0"));

    // A renewal is counted and not passed on, so nothing comes back for it and the next frame from
    // the relay still has counter 1.
    client->send(v("c2s_frame_1")); // the renewal, for the same session
    EXPECT_TRUE(eventually([&] { return counters().renewals == 1; }));

    client->send(v("c2s_frame_2"));
    const Bytes& expected = v("c2s_plain_2");
    // Starts with the type byte, so that the gathered payload can be compared with the whole
    // plaintext, which has that byte just once.
    Bytes echoed{0};
    // TCP may hand the echo's bytes to the relay in several pieces, each sealed as a frame of its
    // own. The loop therefore goes by bytes gathered, with the counter rising by one a frame.
    for (std::uint64_t counter = 1; echoed.size() < expected.size(); ++counter) {
        const std::optional<Bytes> plaintext = client->receiveFrame(v("s2c_key"), counter);
        ASSERT_TRUE(plaintext.has_value());
        ASSERT_EQ((*plaintext)[0], 0);
        echoed.insert(echoed.end(), plaintext->begin() + 1, plaintext->end());
    }
    EXPECT_EQ(echoed, expected);

    client->closeWrite();
    EXPECT_TRUE(client->closedByRelay());
    // Waiting for the stream's thread to finish makes the counters final before they are read as
    // one copy.
    EXPECT_TRUE(eventually([&] { return counters().active == 0; }));
    const RelayStreamServer::Counters seen = counters();
    EXPECT_EQ(seen.streams, 1);
    EXPECT_EQ(seen.cleanCloses, 1);
    EXPECT_EQ(seen.brokenStreams, 0);
    // Payload only: 22 bytes from frame 0 and 16384 from frame 2. Type bytes, headers, tags and
    // the renewal are not part of it.
    EXPECT_EQ(seen.bytesUp, 22u + 16384u);
    EXPECT_EQ(seen.bytesDown, 22u + 16384u);
    EXPECT_EQ(m_server.destinations(), std::vector<std::string>{"203.0.113.7:443"});
}

// Changes one byte of a good hello at a time, so that each check has to refuse by itself. The
// hello is otherwise the known one, which the first test shows to be accepted.
TEST_F(RelayStreamServerTest, RefusesBadHellosWithoutAReply)
{
    struct Case {
        const char* name;
        std::size_t offset;
        unsigned char flip;
    };
    // Offsets count from the hello's first byte. The header takes 0 to 19, with the session id at
    // 4 to 11 and the sequence at 12 to 19, so 20 + 40 is byte 40 of the ticket.
    const Case cases[] = {
        {"magic", 0, 0x01},
        {"type", 2, 0x80},
        {"kind", 3, 0x01},
        {"session id unlike the ticket's", 5, 0x01},
        {"sequence", 19, 0x01},
        {"ticket's authenticator", 20 + 40, 0x01},
        {"ticket's format", 20, 0x02},
        {"client nonce", 80, 0x01},
        {"sealed destination", 93, 0x01},
        {"tag", 113, 0x80},
    };
    int refused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes hello = v("hello");
        hello[c.offset] ^= c.flip;
        StreamClient client(m_server.port());
        client.send(hello);
        EXPECT_TRUE(client.closedByRelay());
        ++refused;
        // Waiting for the exact total after each case ties a missing refusal to the case that
        // caused it.
        EXPECT_TRUE(eventually([&] { return counters().badHellos == refused; }));
    }
    // A ticket from another mint, and a hello cut short.
    const TicketMint other;
    // The hello is well formed and sealed with the key that belongs to its ticket, so the only
    // thing wrong is that another mint issued it.
    const TicketMint::Issued foreign = other.issue(7, 0, 600);
    StreamClient client(m_server.port());
    client.send(buildHello(foreign.key, foreign.ticket, v("client_nonce"), v("destination")));
    EXPECT_TRUE(client.closedByRelay());
    StreamClient cut(m_server.port());
    cut.send(slice(v("hello"), 0, 60));
    // Without this the relay could not tell a cut hello from a slow one and would have reason to
    // wait for the rest.
    cut.closeWrite();
    EXPECT_TRUE(cut.closedByRelay());
    // Ten altered hellos and these two make twelve.
    EXPECT_TRUE(eventually([&] { return counters().badHellos == refused + 2; }));
    // A connection that closes before any byte, as a latency probe's, is no hello at all.
    {
        StreamClient probe(m_server.port());
        EXPECT_TRUE(probe.connected());
    }
    EXPECT_TRUE(eventually([&] { return counters().active == 0; }));
    EXPECT_EQ(counters().badHellos, refused + 2);
    EXPECT_EQ(counters().streams, 0);
    // No refused hello led to a single byte at the destination.
    EXPECT_TRUE(m_echo.received() == 0);
}

TEST_F(RelayStreamServerTest, AnUnreachableDestinationGetsNoReply)
{
    // Issued by the server's own mint, so the hello itself is good and the stream can fail only at
    // the destination.
    const TicketMint::Issued issued = m_mint.issue(7, 0, 600);
    // Port 1 on loopback: nothing listens there.
    StreamClient client(m_server.port());
    client.send(buildHello(issued.key, issued.ticket, v("client_nonce"), destinationOf(htonl(INADDR_LOOPBACK), 1)));
    EXPECT_TRUE(client.closedByRelay());
    EXPECT_EQ(counters().unreachable, 1);
    EXPECT_EQ(counters().streams, 0);
}

// Checks that each fault spoils its own field and nothing else, so that a proxy test using it
// knows which of the proxy's checks it exercises.
TEST_F(RelayStreamServerTest, ReplyFaultsBreakTheNamedField)
{
    struct Case {
        Fault fault;
        std::size_t offset;     // the byte that differs from the good reply
        bool tagVerifies;       // over the bytes as sent
    };
    // In the 52-byte reply the header is 0 to 19, the server nonce 20 to 35 and the tag 36 to 51.
    // Header faults are made before the tag is computed, so those tags still verify.
    const Case cases[] = {
        {Fault::Magic, 1, true},
        {Fault::Type, 2, true},
        {Fault::Kind, 3, true},
        {Fault::Sequence, 19, true},
        {Fault::SessionId, 4, true},
        {Fault::ServerNonce, 27, false},
        {Fault::Tag, 51, false},
    };
    const Bytes& good = v("reply");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        RelayStreamServer::Switches switches;
        switches.replyFault = c.fault;
        m_server.setSwitches(switches);
        m_server.setServerNonce(v("server_nonce"));
        StreamClient client(m_server.port());
        client.send(v("hello"));
        const Bytes reply = client.receive(52);
        ASSERT_EQ(reply.size(), 52u);
        EXPECT_NE(reply[c.offset], good[c.offset]);
        // Stops before the tag, which changes with any header field it covers. For the tag fault,
        // at byte 51, this means all 36 bytes must equal the good reply's.
        for (std::size_t i = 0; i < 36; ++i) {
            if (i != c.offset) {
                EXPECT_EQ(reply[i], good[i]) << i;
            }
        }
        // Recomputed from the reply as received. Byte 27 is the last of the eight nonce bytes used
        // here, so the server nonce fault changes both this nonce and the authenticated bytes.
        const Bytes nonce = concat(Bytes{0, 0, 0, 4}, slice(reply, 20, 8));
        const bool verifies = RelayCrypto::gcmOpen(v("session_key"), nonce,
            concat(slice(reply, 0, 36), v("client_nonce")), slice(reply, 36, 16)).has_value();
        EXPECT_EQ(verifies, c.tagVerifies);
    }
}

// Runs three streams against one server; the switches are set before each client connects, so its
// handshake already meets them.
TEST_F(RelayStreamServerTest, ReplySwitches)
{
    // No reply: the hello is taken and nothing comes back.
    RelayStreamServer::Switches switches;
    switches.noReply = true;
    m_server.setSwitches(switches);
    {
        StreamClient client(m_server.port());
        client.send(v("hello"));
        // A short limit of 200 ms, because here the silence is the expected result and the whole
        // wait is spent.
        EXPECT_TRUE(client.receive(1, 200).empty());
        // The relay's thread takes the hello and reaches the destination in
        // its own time, which the client's short wait above does not bound.
        EXPECT_TRUE(eventually([&] { return counters().streams >= 1; }));
        EXPECT_EQ(counters().streams, 1);
    }

    // Byte by byte: the same reply all the same.
    switches = {};
    // The switches were reset first, since setSwitches replaces the whole set and noReply would
    // otherwise stay on.
    switches.replyByteByByte = true;
    m_server.setSwitches(switches);
    std::unique_ptr<StreamClient> bytewise = knownStream();
    bytewise->send(v("c2s_frame_0"));
    EXPECT_EQ(bytewise->receive(v("s2c_frame_0").size()), v("s2c_frame_0"));

    // A frame in the reply's write: counter 0 goes to the greeting.
    switches = {};
    switches.frameWithReply = "welcome";
    m_server.setSwitches(switches);
    std::unique_ptr<StreamClient> greeted = knownStream();
    EXPECT_EQ(greeted->receiveFrame(v("s2c_key"), 0), dataPlaintext("welcome"));
    greeted->send(v("c2s_frame_0"));
    // With counter 0 spent on the greeting the echo is sealed under 1, so its bytes differ from
    // the known frame and only the plaintext can be compared.
    EXPECT_EQ(greeted->receiveFrame(v("s2c_key"), 1), v("s2c_plain_0"));
}

TEST_F(RelayStreamServerTest, FrameFaultsTowardsTheProxy)
{
    const Bytes& key = v("s2c_key");
    // The fault concerns the first frame carrying the destination's bytes, so the handshake still
    // passes as known and the frame sent here makes the echo produce those bytes.
    const auto streamWith = [&](FrameFault fault) {
        RelayStreamServer::Switches switches;
        switches.frameFault = fault;
        m_server.setSwitches(switches);
        std::unique_ptr<StreamClient> client = knownStream();
        client->send(v("c2s_frame_0"));
        return client;
    };

    {
        std::unique_ptr<StreamClient> client = streamWith(FrameFault::RenewalToProxy);
        const std::optional<Bytes> renewal = client->receiveFrame(key, 0);
        ASSERT_TRUE(renewal.has_value());
        // The type byte and a 56-byte blob. This frame uses up counter 0, which is why the data
        // below opens under counter 1.
        EXPECT_EQ(renewal->size(), 57u);
        EXPECT_EQ((*renewal)[0], 1);
        EXPECT_EQ(client->receiveFrame(key, 1), v("s2c_plain_0"));
    }
    {
        std::unique_ptr<StreamClient> client = streamWith(FrameFault::RepeatCounter);
        const Bytes& frame = v("s2c_frame_0");
        EXPECT_EQ(client->receive(frame.size()), frame);
        // Equal bytes mean the same counter was used: under the next one both ciphertext and tag
        // would differ.
        EXPECT_EQ(client->receive(frame.size()), frame);
    }
    {
        std::unique_ptr<StreamClient> client = streamWith(FrameFault::BadLength);
        // The two header bytes and the 16 stray ones are all that is sent. The default bad length
        // 0x4002 is one more than a full frame's 0x4001.
        EXPECT_EQ(slice(client->receive(18), 0, 2), (Bytes{0x40, 0x02}));
    }
    {
        std::unique_ptr<StreamClient> client = streamWith(FrameFault::CloseMidFrame);
        const Bytes& frame = v("s2c_frame_0");
        // Asks for the whole frame and gets half of it: the frame is 2 + 1 + 22 + 16 = 41 bytes,
        // so 20 arrive. The relay's close ends the read before the time limit.
        EXPECT_EQ(client->receive(frame.size()), slice(frame, 0, frame.size() / 2));
        EXPECT_TRUE(client->closedByRelay());
    }
}

// Every case runs on a new stream after a good handshake, so the first frame is due under counter
// 0. The sealed cases use the right key and counter: the frame opens, and what is refused is its
// content.
TEST_F(RelayStreamServerTest, ClosesOnWhatDoesNotOpen)
{
    const Bytes& key = v("c2s_key");
    Bytes badTag = v("c2s_frame_0");
    badTag.back() ^= 0x01;
    struct Case {
        const char* name;
        Bytes sent;
    };
    // In the repeated case the first copy opens under counter 0, but the second is then tried
    // under counter 1 and fails. A renewal's plaintext is 1 + 56 bytes; the short one has 56 in
    // all.
    const Case cases[] = {
        {"altered tag", badTag},
        {"repeated counter", concat(v("c2s_frame_0"), v("c2s_frame_0"))},
        {"header 00 00", Bytes{0x00, 0x00}},
        {"header 40 02", Bytes{0x40, 0x02}},
        {"type 2", sealFrame(key, 0, Bytes{2, 'x'})},
        {"renewal of another session", sealFrame(key, 0, concat(Bytes{1}, v("foreign_renewal")))},
        {"renewal the mint never issued", sealFrame(key, 0, concat(Bytes{1}, [] {
            Bytes blob = v("renewal");
            blob[50] ^= 0x01;
            return blob;
        }()))},
        {"renewal one byte short", sealFrame(key, 0, concat(Bytes{1}, slice(v("renewal"), 0, 55)))},
        {"a frame cut by the close", slice(v("c2s_frame_0"), 0, 20)},
    };
    int broken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StreamClient> client = knownStream();
        client->send(c.sent);
        // Needed for the cut frame, which is broken only once the close shows that the rest will
        // not come.
        client->closeWrite();
        // Whatever opened before the fault may still come back; then the close.
        while (!client->receive(1).empty()) { }
        ++broken;
        EXPECT_TRUE(eventually([&] { return counters().brokenStreams == broken; }));
    }
    EXPECT_EQ(counters().renewals, 0);
    // A close that follows a broken frame must not be counted as a clean one too.
    EXPECT_EQ(counters().cleanCloses, 0);
}

// Shows that a relay which does not read makes the proxy's writes stall, and that nothing is lost
// once it reads again.
TEST_F(RelayStreamServerTest, StopReadingHoldsTheProxyBack)
{
    RelayStreamServer::Switches switches;
    switches.stopReading = true;
    m_server.setSwitches(switches);
    std::unique_ptr<StreamClient> client = knownStream();
    ::fcntl(client->fd(), F_SETFL, ::fcntl(client->fd(), F_GETFL) | O_NONBLOCK);

    const Bytes& key = v("c2s_key");
    // The largest payload a frame carries in these tests, so the socket buffers fill after few
    // frames.
    const Bytes payload = dataPlaintext(std::string(16384, 'p'));
    std::uint64_t counter = 0;
    std::size_t written = 0;
    Bytes pending;
    // Writes stall once the socket buffers are full: far short of 64 MiB.
    while (written < 64u * 1024 * 1024) {
        // A new frame is sealed only when the last one went out whole. A partial write leaves its
        // tail in pending; sealing again would use up a counter and break the stream.
        if (pending.empty())
            pending = sealFrame(key, counter++, payload);
        const ssize_t n = ::send(client->fd(), pending.data(), pending.size(), MSG_NOSIGNAL);
        // The socket is non-blocking here, so full buffers show as a failed send where a blocking
        // one would hang the test.
        if (n < 0)
            break;
        written += static_cast<std::size_t>(n);
        pending.erase(pending.begin(), pending.begin() + n);
    }
    EXPECT_LT(written, 64u * 1024 * 1024);
    EXPECT_EQ(counters().bytesUp, 0u);

    switches.stopReading = false;
    m_server.setSwitches(switches);
    ::fcntl(client->fd(), F_SETFL, ::fcntl(client->fd(), F_GETFL) & ~O_NONBLOCK);
    // The rest of the frame the stall cut through. It goes first and in blocking mode, so that the
    // relay receives that frame whole.
    client->send(pending);
    // The counter is the number of frames sealed, the finished tail's included, and each carries
    // 16384 payload bytes.
    EXPECT_TRUE(eventually([&] { return counters().bytesUp == (counter) * 16384u; }));
}

// Many streams at once, as the proxy's sixteen sessions: every byte comes
// back in order on its own stream.
TEST_F(RelayStreamServerTest, CarriesManyStreamsAtOnce)
{
    constexpr int Streams = 16;
    // One MiB a stream, which is 64 frames of 16384 bytes.
    constexpr std::size_t Bytes_ = 1024 * 1024;
    std::atomic<int> intact{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < Streams; ++s) {
        threads.emplace_back([&, s] {
            // Each stream has its own ticket, key and nonce, so frames that strayed to another
            // stream would not open there.
            const TicketMint::Issued issued = m_mint.issue(7, 0, 600);
            const Bytes clientNonce = RelayCrypto::randomBytes(16);
            StreamClient client(m_server.port());
            client.send(buildHello(issued.key, issued.ticket, clientNonce, destinationOf(htonl(INADDR_LOOPBACK), m_echo.port())));
            const Bytes reply = client.receive(52);
            // Leaves before the writer thread exists. The missing result then shows in the final
            // count of intact streams.
            if (reply.size() != 52)
                return;
            const Bytes serverNonce = slice(reply, 20, 16);
            // The proxy's side of the key derivation: HMAC under the ticket's key over the label,
            // the direction, the client nonce and the server nonce. The direction is the only
            // difference between the two keys.
            const auto derive = [&](const char* direction) {
                const std::string label = std::string("zq-tcp-v1") + direction;
                const Bytes message(label.begin(), label.end());
                return RelayCrypto::hmacSha256(issued.key, concat(concat(message, clientNonce), serverNonce));
            };
            const Bytes up = derive("c2s");
            const Bytes down = derive("s2c");
            Bytes sent;
            // Writing and reading run side by side. A client that first wrote everything could
            // fill the buffers in both directions, with the echo unable to send and the relay
            // unable to go on.
            std::thread writer([&] {
                for (std::uint64_t counter = 0; counter * 16384 < Bytes_; ++counter) {
                    Bytes plaintext(16385);
                    plaintext[0] = 0;
                    // The pattern depends on stream, frame and position, so swapped or shifted
                    // chunks show. Stream 1, frame 2, position 1 gives 31 + 14 + 1 = 46.
                    for (std::size_t i = 1; i < plaintext.size(); ++i)
                        plaintext[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(s) * 31 + counter * 7 + i);
                    sent.insert(sent.end(), plaintext.begin() + 1, plaintext.end());
                    client.send(sealFrame(up, counter, plaintext));
                }
            });
            Bytes received;
            // The echo's bytes may be cut into frames differently from those sent, so the payloads
            // are joined and compared as one sequence.
            for (std::uint64_t counter = 0; received.size() < Bytes_; ++counter) {
                const std::optional<Bytes> plaintext = client.receiveFrame(down, counter);
                if (!plaintext || (*plaintext)[0] != 0)
                    break;
                received.insert(received.end(), plaintext->begin() + 1, plaintext->end());
            }
            // The writer owns sent until this join; comparing earlier would be a data race.
            writer.join();
            if (received == sent)
                ++intact;
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(intact.load(), Streams);
    EXPECT_EQ(counters().streams, Streams);
}

// The exit relay's TCP side listens on its UDP port's number.
TEST(RelayStandInStream, ListensOnTheUdpPortNumber)
{
    const TicketMint mint(v("mint_secret"));
    const RelayStandIn relay(mint, RelayStandIn::Role::Exit);
    TcpEcho echo;
    in_addr seen{};
    ::inet_pton(AF_INET, "203.0.113.7", &seen);
    relay.stream().natServer(seen.s_addr, 443, htonl(INADDR_LOOPBACK), echo.port());
    relay.stream().setServerNonce(v("server_nonce"));
    // An assertion, because the client below connects to the port the relay reports and would
    // otherwise reach something else or nothing.
    ASSERT_EQ(relay.stream().port(), relay.port());
    StreamClient client(relay.port());
    client.send(v("hello"));
    EXPECT_EQ(client.receive(52), v("reply"));
}

// The program's stream commands, as the proxy's process tests drive them.
TEST(RelayStandInProgram, TakesStreamSwitchesAndCountsStreams)
{
    TcpEcho echo;
    std::string secret;
    for (const unsigned char b : v("mint_secret")) {
        // Two digits and the terminating zero.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        secret += digits;
    }
    StandInProgram program({"--secret", secret});
    const std::string relay = program.nextLine();
    ASSERT_TRUE(relay.starts_with("relay "));
    // Skips the six characters of "relay "; stoi stops at the first character after the number.
    const auto port = static_cast<std::uint16_t>(std::stoi(relay.substr(6)));

    program.say("stream-nat 203.0.113.7 443 127.0.0.1 " + std::to_string(echo.port())
        + "\nstream-greeting hi there\nstream-fault repeat\nstreams\n");
    std::string line;
    // Passes over lines that are not the answer to "streams". An empty line ends the wait as well,
    // and the comparison below then fails.
    while (!(line = program.nextLine()).empty() && !line.starts_with("streams ")) { }
    EXPECT_EQ(line, "streams streams=0 bad_hellos=0 unreachable=0 renewals=0 broken=0 clean_closes=0 active=0 "
                    "bytes_up=0 bytes_down=0\n");

    StreamClient client(port);
    client.send(v("hello"));
    const Bytes reply = client.receive(52);
    ASSERT_EQ(reply.size(), 52u);
    // Only the header can be compared: the program was given no server nonce, so the reply's other
    // bytes are not the known ones.
    EXPECT_EQ(slice(reply, 0, 20), slice(v("reply"), 0, 20));
    const auto derive = [&](const std::string& direction) {
        const std::string label = "zq-tcp-v1" + direction;
        return RelayCrypto::hmacSha256(v("session_key"),
            concat(concat(Bytes(label.begin(), label.end()), v("client_nonce")), slice(reply, 20, 16)));
    };
    // For the same reason the keys are derived from the nonce found in the reply, at bytes 20 to
    // 35.
    const Bytes down = derive("s2c");
    EXPECT_EQ(client.receiveFrame(down, 0), dataPlaintext("hi there"));
    // The repeated counter falls on the first frame of the destination's bytes.
    client.send(sealFrame(derive("c2s"), 0, dataPlaintext("abc")));
    // The header, the type byte with "abc", and the tag: 22 bytes. The greeting has taken counter
    // 0, so both copies of this frame carry counter 1.
    const Bytes echoed = client.receive(2 + 4 + 16);
    EXPECT_EQ(client.receive(echoed.size()), echoed);
    client.closeWrite();
    EXPECT_TRUE(client.closedByRelay());

    program.say("streams\n");
    while (!(line = program.nextLine()).empty() && !line.starts_with("streams ")) { }
    // Compares only the start of the line; active and the byte counts after it are left open.
    EXPECT_TRUE(line.starts_with("streams streams=1 bad_hellos=0 unreachable=0 renewals=0 broken=0 clean_closes=1"))
        << line;
    EXPECT_TRUE(program.finish());
}

} // namespace
