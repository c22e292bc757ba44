// The relay stand-in on its own, spoken to with raw datagrams built here from
// the packet layouts, so that its checks are known to bite before sluicer's
// tests rely on them.
#include "GameServerStandIn.h"
#include "RelayStandIn.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using Bytes = RelayCrypto::Bytes;
using namespace std::chrono_literals;

namespace {

// Builds the 20 bytes in front of a packet: four fixed bytes, the eight-byte session id and the
// sequence, highest byte first. The callers pass the same bytes to the seal as authenticated data,
// so a change to any of them spoils the tag.
Bytes header(unsigned char kind, const Bytes& sessionId, std::uint64_t sequence)
{
    Bytes h{0xCA, 0xFE, 0x04, kind};
    h.insert(h.end(), sessionId.begin(), sessionId.end());
    for (int shift = 56; shift >= 0; shift -= 8)
        h.push_back(static_cast<unsigned char>(sequence >> shift));
    return h;
}

// The direction byte is 1 for what the client seals and 2 for what it opens. Both directions use
// one key, so this byte is what keeps equal sequence numbers from sharing a nonce.
Bytes nonce(unsigned char direction, std::uint64_t sequence)
{
    Bytes n{0, 0, 0, direction};
    for (int shift = 56; shift >= 0; shift -= 8)
        n.push_back(static_cast<unsigned char>(sequence >> shift));
    return n;
}

// A client of one relay session: a connected socket and the issued ticket.
class Client {
public:
    Client(const RelayStandIn& relay, TicketMint::Issued issued)
        : m_issued(std::move(issued))
    {
        // Connecting the datagram socket fixes the peer, so sendRaw() and receive() need no
        // address and datagrams from elsewhere are not delivered.
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = relay.address();
        to.sin_port = htons(relay.port());
        ::connect(m_socket, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    ~Client() { ::close(m_socket); }

    void hello(const Bytes& ticket)
    {
        Bytes packet = header(0x01, m_issued.sessionId, m_sequence);
        packet.insert(packet.end(), ticket.begin(), ticket.end());
        // There is no plaintext, so the seal yields just a tag over header and ticket. The
        // increment has to stay here, after header() has read the same number, or header and nonce
        // would disagree.
        const Bytes tag = RelayCrypto::gcmSeal(m_issued.key, nonce(1, m_sequence++), packet, {});
        packet.insert(packet.end(), tag.begin(), tag.end());
        sendRaw(packet);
    }
    void hello() { hello(m_issued.ticket); }

    // An explicit sequence leaves m_sequence alone, so a test can send the same number twice.
    // Equal arguments give an identical packet.
    void sealed(unsigned char kind, const Bytes& plaintext, std::uint64_t sequence)
    {
        Bytes packet = header(kind, m_issued.sessionId, sequence);
        const Bytes body = RelayCrypto::gcmSeal(m_issued.key, nonce(1, sequence), packet, plaintext);
        packet.insert(packet.end(), body.begin(), body.end());
        sendRaw(packet);
    }
    void sealed(unsigned char kind, const Bytes& plaintext) { sealed(kind, plaintext, m_sequence++); }

    void sendRaw(const Bytes& packet) { ::send(m_socket, packet.data(), packet.size(), 0); }

    // The next packet's kind and plaintext; kind 0 when nothing came or it did not open.
    std::pair<unsigned char, Bytes> receive()
    {
        pollfd ready{m_socket, POLLIN, 0};
        if (::poll(&ready, 1, 2000) <= 0)
            return {0, {}};
        Bytes packet(70000);
        const ssize_t length = ::recv(m_socket, packet.data(), packet.size(), 0);
        // 36 is the 20-byte header plus a 16-byte tag, the size of a packet with an empty
        // plaintext.
        if (length < 36)
            return {0, {}};
        packet.resize(static_cast<std::size_t>(length));
        std::uint64_t sequence = 0;
        // The nonce is rebuilt from the sequence in the header, so packets can be opened in
        // whatever order they arrive.
        for (std::size_t i = 12; i < 20; ++i)
            sequence = (sequence << 8) | packet[i];
        const auto opened = RelayCrypto::gcmOpen(m_issued.key, nonce(2, sequence), Bytes(packet.begin(), packet.begin() + 20),
            Bytes(packet.begin() + 20, packet.end()));
        if (packet[2] != 0x84 || !opened)
            return {0, {}};
        return {packet[3], *opened};
    }

private:
    TicketMint::Issued m_issued;
    int m_socket = -1;
    std::uint64_t m_sequence = 1;
};

// Polls for about two seconds, 400 looks 5 ms apart, and looks once more at the end so that a late
// success still counts.
bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 400 && !condition(); ++i)
        std::this_thread::sleep_for(5ms);
    return condition();
}

class RelayStandInTest : public testing::Test {
protected:
    // Declared before the relay, which keeps a reference to it; members are destroyed in reverse,
    // so the mint outlives the relay.
    TicketMint m_mint;
    RelayStandIn m_relay{m_mint, RelayStandIn::Role::Exit};
    GameServerStandIn m_game;
};

} // namespace

TEST_F(RelayStandInTest, AcknowledgesOnlyTicketsItsServiceIssued)
{
    Client client(m_relay, m_mint.issue(1, 8, 60));
    Bytes forged = m_mint.issue(1, 8, 60).ticket;
    // Byte 40 lies beyond the session id in bytes 8 to 15, so the flipped bit spoils the ticket
    // but leaves its id readable.
    forged[40] ^= 1;
    client.hello(forged);
    client.hello(TicketMint().issue(1, 8, 60).ticket); // another service's
    EXPECT_TRUE(eventually([this] { return m_relay.seen().badHellos == 2; }));
    client.hello();
    EXPECT_EQ(client.receive().first, 0x81);
    EXPECT_EQ(m_relay.seen().hellos, 1);
}

TEST_F(RelayStandInTest, ForwardsOnceEchoesPingsAndForgetsOnClose)
{
    Client client(m_relay, m_mint.issue(1, 8, 60));
    client.hello();
    ASSERT_EQ(client.receive().first, 0x81);
    // Exit data starts with six bytes of destination, the IPv4 address and then the port with its
    // high byte first; the payload follows.
    Bytes data{127, 0, 0, 1, static_cast<unsigned char>(m_game.port() >> 8), static_cast<unsigned char>(m_game.port())};
    data.insert(data.end(), {'h', 'i'});
    // The client's own counter stands at 2 here, so 100 jumps ahead of it. The ping further down
    // goes out as 2, and the test needs it answered although a higher number came first.
    client.sealed(0x02, data, 100);
    client.sealed(0x02, data, 100); // the same exit packet by another path
    const auto answer = client.receive();
    ASSERT_EQ(answer.first, 0x82);
    EXPECT_EQ(Bytes(answer.second.begin() + 6, answer.second.end()), (Bytes{'e', 'c', 'h', 'o', ':', 'h', 'i'}));
    EXPECT_EQ(m_game.received()["hi"], 1);
    // The echo may come back before the relay has read the second copy.
    EXPECT_TRUE(eventually([this] { return m_relay.seen().duplicates == 1; }));
    // Checked again because only now is the second copy known to have been read: a count still at
    // 1 shows it was not forwarded.
    EXPECT_EQ(m_game.received()["hi"], 1);
    const Bytes stamp{1, 2, 3, 4, 5, 6, 7, 8};
    client.sealed(0x03, stamp);
    EXPECT_EQ(client.receive(), std::make_pair(static_cast<unsigned char>(0x83), stamp));
    // A close carries no plaintext, so the packet is a header and a tag.
    client.sealed(0x04, {});
    EXPECT_TRUE(eventually([this] { return m_relay.sessionCount() == 0; }));
}

TEST_F(RelayStandInTest, RefusesWithASealedControlPacket)
{
    // Set before the hello goes out, since the relay's thread may answer it at once.
    m_relay.setRefusing(true);
    Client client(m_relay, m_mint.issue(1, 8, 60));
    client.hello();
    const auto refusal = client.receive();
    EXPECT_EQ(refusal.first, 0x8F);
    ASSERT_FALSE(refusal.second.empty());
    EXPECT_EQ(refusal.second[0], 1);
}

TEST_F(RelayStandInTest, AnEntryRelayWrapsAndUnwraps)
{
    RelayStandIn entry(m_mint, RelayStandIn::Role::Entry);
    const TicketMint::Issued exitSession = m_mint.issue(1, 8, 60);
    Client toEntry(entry, m_mint.issue(2, 0, 60));
    toEntry.hello();
    ASSERT_EQ(toEntry.receive().first, 0x81);
    // An exit hello, sealed for the exit relay, carried inside entry data.
    Bytes inner = header(0x01, exitSession.sessionId, 7);
    inner.insert(inner.end(), exitSession.ticket.begin(), exitSession.ticket.end());
    const Bytes tag = RelayCrypto::gcmSeal(exitSession.key, nonce(1, 7), inner, {});
    inner.insert(inner.end(), tag.begin(), tag.end());
    // The prefix names the exit relay where exit data would name a game server; the entry relay
    // passes on what follows it.
    Bytes wrapped{127, 0, 0, 1, static_cast<unsigned char>(m_relay.port() >> 8), static_cast<unsigned char>(m_relay.port())};
    wrapped.insert(wrapped.end(), inner.begin(), inner.end());
    toEntry.sealed(0x02, wrapped);
    const auto back = toEntry.receive();
    ASSERT_EQ(back.first, 0x82);
    // Six bytes of prefix and at least a header and tag must be there before the inner packet's
    // bytes are looked at.
    ASSERT_GE(back.second.size(), 6U + 36U);
    EXPECT_EQ(Bytes(back.second.begin(), back.second.begin() + 6), Bytes(wrapped.begin(), wrapped.begin() + 6));
    EXPECT_EQ(back.second[6 + 3], 0x81); // the exit relay's acknowledgement inside
    EXPECT_EQ(m_relay.seen().hellos, 1);
}

TEST_F(RelayStandInTest, DropsDuplicatesAndForgesOnCommand)
{
    Client client(m_relay, m_mint.issue(1, 8, 60));
    m_relay.setFaults({.dropNext = 1, .duplicate = false, .reorder = false, .delay = 0ms, .forge = false});
    client.hello();
    // With nothing sent back, this waits out the full two seconds of receive().
    EXPECT_EQ(client.receive().first, 0); // dropped
    m_relay.setFaults({.dropNext = 0, .duplicate = true, .reorder = false, .delay = 0ms, .forge = true});
    client.hello();
    EXPECT_EQ(client.receive().first, 0x81);
    EXPECT_EQ(client.receive().first, 0x81);
    EXPECT_EQ(client.receive().first, 0); // the broken tag
    // receive() compares no session ids; a changed one shows as a failed open because the id is
    // part of the authenticated header.
    EXPECT_EQ(client.receive().first, 0); // the wrong session id
}
