/*
 * Checks packet sealing, header parsing and the replay window against fixed byte vectors, without
 * sockets or threads. The sealer cases share one key, imported afresh before each test, and mostly
 * go through two helpers that size the buffers and cut them to the length the sealer reports. An
 * empty result therefore stands for a refused seal. The wire and window cases need no key and work
 * on plain numbers and bytes.
 */
#include "tunnel/PacketSealer.h"
#include "tunnel/RelayWire.h"
#include "tunnel/ReplayWindow.h"
#include "TunnelVectors.h"

#include <gtest/gtest.h>

using namespace sluicer;
using TunnelVectors::Bytes;

namespace {

// The copy has no bound of its own, so the vector must not be longer than SessionId; a shorter one
// would leave zeros at the end.
RelayWire::SessionId vectorSessionId()
{
    RelayWire::SessionId id{};
    const Bytes bytes = TunnelVectors::sessionId();
    std::copy(bytes.begin(), bytes.end(), id.begin());
    return id;
}

class SealerTest : public testing::Test {
protected:
    // The span takes 32 bytes on trust from the pointer, so the vector key must hold that many. A
    // failed import here is fatal, and the test body is then not run.
    void SetUp() override
    {
        const Bytes key = TunnelVectors::key();
        ASSERT_TRUE(m_sealer.importKey(std::span<const unsigned char, 32>(key.data(), 32)));
    }

    // Reserves the plaintext plus the overhead, then shrinks to what the sealer wrote. A refusal
    // returns 0 and leaves an empty packet, which the tests look for.
    Bytes seal(std::uint8_t type, std::uint8_t kind, std::uint64_t sequence, const Bytes& plaintext)
    {
        Bytes out(plaintext.size() + RelayWire::Overhead);
        out.resize(m_sealer.seal(type, kind, vectorSessionId(), sequence, plaintext.data(), plaintext.size(),
            out.data()));
        return out;
    }

    // The plaintext buffer gets the whole packet's size, more than is needed. The length starts at
    // 0, so a refusal that never sets it leaves the plaintext empty.
    bool open(Bytes packet, Bytes& plaintext)
    {
        RelayWire::Header header;
        std::size_t length = 0;
        plaintext.assign(packet.size(), 0);
        const bool opened = m_sealer.open(packet.data(), packet.size(), header, plaintext.data(), length);
        plaintext.resize(length);
        return opened;
    }

    PacketSealer m_sealer;
};

} // namespace

TEST_F(SealerTest, HelloMatchesTheIndependentVector)
{
    const Bytes ticket = TunnelVectors::ticket();
    Bytes hello(RelayWire::HelloSize);
    ASSERT_EQ(m_sealer.sealHello(vectorSessionId(), 1, std::span<const unsigned char, 56>(ticket.data(), 56),
                  hello.data()),
        92U);
    EXPECT_EQ(hello, TunnelVectors::hello());
    // The 92 bytes are 20 of header, 56 of ticket and 16 at the end. The ticket travels as it is,
    // unencrypted, and the sequence, 1 here, fills the header's last 8 bytes in big-endian order.
    const Bytes start(hello.begin(), hello.begin() + 20);
    EXPECT_EQ(start, TunnelVectors::fromHex("cafe0401010203040506070800000000000000" "01"));
    EXPECT_EQ(Bytes(hello.begin() + 20, hello.begin() + 76), ticket);
}

TEST_F(SealerTest, DataPacketMatchesTheIndependentVector)
{
    // A fixed vector can match because sealing adds nothing random: the same key, session, type,
    // kind, sequence and plaintext give the same bytes.
    EXPECT_EQ(seal(RelayWire::ToRelay, RelayWire::KindData, TunnelVectors::DataSequence,
                  TunnelVectors::gamePlaintext("hello game")),
        TunnelVectors::data());
}

TEST_F(SealerTest, SealsInPlace)
{
    const Bytes plaintext = TunnelVectors::gamePlaintext("hello game");
    Bytes buffer(plaintext.size() + RelayWire::Overhead);
    // The plaintext already lies where its ciphertext will go, behind the 20 header bytes, so
    // input and output overlap exactly and the sealer must cope with that.
    std::copy(plaintext.begin(), plaintext.end(), buffer.begin() + 20);
    ASSERT_EQ(m_sealer.seal(RelayWire::ToRelay, RelayWire::KindData, vectorSessionId(), TunnelVectors::DataSequence,
                  buffer.data() + 20, plaintext.size(), buffer.data()),
        buffer.size());
    EXPECT_EQ(buffer, TunnelVectors::data());
}

TEST_F(SealerTest, OpensTheRelaysVector)
{
    Bytes plaintext;
    ASSERT_TRUE(open(TunnelVectors::fromRelay(), plaintext));
    EXPECT_EQ(plaintext, TunnelVectors::gamePlaintext("answer"));
}

TEST_F(SealerTest, SizesOfTheSmallKinds)
{
    // The overhead is 36 bytes: 6 + 36 = 42, 0 + 36 = 36 for an empty close, 8 + 36 = 44.
    EXPECT_EQ(seal(RelayWire::ToRelay, RelayWire::KindData, 7, Bytes(6, 0)).size(), 42U);
    EXPECT_EQ(seal(RelayWire::ToRelay, RelayWire::KindClose, 8, {}).size(), 36U);
    EXPECT_EQ(seal(RelayWire::ToRelay, RelayWire::KindTimePing, 9, Bytes(8, 1)).size(), 44U);
    EXPECT_TRUE(seal(0x05, RelayWire::KindData, 10, Bytes(6, 0)).empty());
}

// Any flipped bit, in the header (associated data), the ciphertext or the tag, fails.
TEST_F(SealerTest, EveryFlippedBitIsRefused)
{
    const Bytes packet = TunnelVectors::fromRelay();
    for (std::size_t bit = 0; bit < packet.size() * 8; ++bit) {
        Bytes tampered = packet;
        // Bit 13, for example, is byte 1 with mask 1 << 5 = 0x20.
        tampered[bit / 8] = static_cast<unsigned char>(tampered[bit / 8] ^ (1U << (bit % 8)));
        Bytes plaintext;
        EXPECT_FALSE(open(tampered, plaintext)) << "bit " << bit;
    }
}

TEST_F(SealerTest, RefusesShortPacketsAndWorksOnlyWithAKey)
{
    Bytes plaintext;
    // 35 bytes is one less than a sealed packet with no plaintext, so there is no room for both
    // header and tag.
    EXPECT_FALSE(open(Bytes(35, 0xCA), plaintext));
    Bytes truncated = TunnelVectors::fromRelay();
    truncated.pop_back();
    EXPECT_FALSE(open(truncated, plaintext));
    // Comes last because the sealer is of no use afterwards: opening a valid packet and sealing a
    // new one must both fail without a key.
    m_sealer.destroyKey();
    EXPECT_FALSE(open(TunnelVectors::fromRelay(), plaintext));
    EXPECT_TRUE(seal(RelayWire::ToRelay, RelayWire::KindData, 1, Bytes(6, 0)).empty());
}

TEST(RelayWireTest, NonceAndHeader)
{
    // The nonce is 12 bytes, the first number in 4 and the sequence in 8, both big-endian. Since
    // it depends on nothing else, a sequence must not be used twice with the same number under one
    // key.
    const RelayWire::Nonce nonce = RelayWire::makeNonce(2, 0x0102030405060708ULL);
    EXPECT_EQ(Bytes(nonce.begin(), nonce.end()), TunnelVectors::fromHex("000000020102030405060708"));
    RelayWire::Header header;
    const Bytes packet = TunnelVectors::fromRelay();
    ASSERT_TRUE(RelayWire::parseRelayHeader(packet.data(), 20, header));
    EXPECT_EQ(header.type, 0x84);
    EXPECT_EQ(header.kind, 0x82);
    EXPECT_EQ(header.sequence, 42U);
    EXPECT_FALSE(RelayWire::parseRelayHeader(packet.data(), 19, header));
    Bytes wrongMagic = packet;
    wrongMagic[1] = 0xFF;
    EXPECT_FALSE(RelayWire::parseRelayHeader(wrongMagic.data(), wrongMagic.size(), header));
}

TEST(RelayWireTest, TimeEchoRoundTrip)
{
    constexpr std::uint64_t Now = 1'800'000'000'000'000ULL;
    // Microseconds are rounded to the nearest millisecond, halves upward: 12,499 gives 12 and
    // 12,500 gives 13. An echo 10 s old or more, or one from the future, gives -1; the latter
    // would wrap round to a huge age if simply subtracted.
    EXPECT_EQ(RelayWire::echoRoundTripMs(Now - 12'499, Now), 12);
    EXPECT_EQ(RelayWire::echoRoundTripMs(Now - 12'500, Now), 13);
    EXPECT_EQ(RelayWire::echoRoundTripMs(Now - 9'999'999, Now), 10'000);
    EXPECT_EQ(RelayWire::echoRoundTripMs(Now - 10'000'000, Now), -1);
    EXPECT_EQ(RelayWire::echoRoundTripMs(Now + 1, Now), -1);
}

// One ordered walk through the window: each step is (sequence, accepted?);
// an accepted one is recorded before the next step.
TEST(ReplayWindowTest, OrderedTable)
{
    struct Step {
        std::uint64_t sequence;
        bool accepted;
    };
    // With 5000 the highest, the window reaches down to 5000 - 1023 = 3977, and 3976 is too old.
    // The steps near UINT64_MAX check that the edge is worked out without overflow.
    const Step steps[] = {
        {0, false},
        {1, true},
        {1, false},
        {5000, true},
        {3977, true},
        {3977, false},
        {3976, false},
        {5000, false},
        {4999, true},
        {5001, true},
        {4000, true},
        {0, false},
        {6024, true},
        {5001, false}, // 1023 below the highest, already seen
        {5000, false}, // 1024 below: out of the window
        {UINT64_MAX, true},
        {UINT64_MAX, false},
        {UINT64_MAX - 1023, true},
        {UINT64_MAX - 1024, false},
    };
    ReplayWindow window;
    for (const Step& step : steps) {
        EXPECT_EQ(window.check(step.sequence), step.accepted) << step.sequence;
        if (step.accepted)
            window.update(step.sequence);
    }
}

TEST(ReplayWindowTest, AJumpOfAWholeWindowClearsTheBitmap)
{
    ReplayWindow window;
    window.update(1000);
    // The jump of 2000 is wider than the 1024 bits, so none of the old ones may survive. The loop
    // covers 1977 to 2999, all that is still in the window below the highest.
    window.update(3000);
    // 2024 shares its bit with 1000; it must not look seen.
    for (std::uint64_t s = 3000 - 1023; s < 3000; ++s)
        ASSERT_TRUE(window.check(s)) << s;
    EXPECT_FALSE(window.check(3000));
}

TEST(ReplayWindowTest, SkippedNumbersDoNotInheritOldBits)
{
    // 1030 still leaves 7 to 9 inside the window, so their bits stay set. The step to 1034 must
    // then clear the bits it passes over, as 1031 - 1024 = 7.
    ReplayWindow window;
    for (const std::uint64_t s : {7UL, 8UL, 9UL, 1030UL, 1034UL})
        window.update(s);
    // 1031 to 1033 were skipped; their bits last belonged to 7 to 9.
    for (const std::uint64_t s : {1031UL, 1032UL, 1033UL})
        EXPECT_TRUE(window.check(s)) << s;
    // 9 lies 1025 below 1034, so it is refused for its age, whatever its bit says now.
    EXPECT_FALSE(window.check(9));
}
