/*
 * Checks that 16-, 32- and 64-bit integers are read from and written to bytes with the most
 * significant byte first. One table drives both directions: the load test turns the leading bytes
 * of a row into values, and the store test turns the values back into bytes. Two load checks run
 * in the compiler, so a failure there stops the build.
 */
#include "packet/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>

using namespace sluicer;

namespace {

using Bytes = std::array<unsigned char, 8>;

// Usable where the value must be known when compiling.
constexpr Bytes Counting = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
// Compiles only if load16 is constexpr; the bytes 0x01 and 0x02 give 0x01 << 8 | 0x02 = 0x0102.
static_assert(ByteOrder::load16(Counting.data()) == 0x0102);
static_assert(ByteOrder::load32(Counting.data()) == 0x01020304);

// Fixed bytes and the values they hold, the first byte most significant;
// high bits set in every position, where a sign or a lost shift shows.
struct Known {
    Bytes bytes;
    std::uint16_t value16;
    std::uint32_t value32;
    std::uint64_t value64;
};

// The narrower values of a row are the top bits of value64, as 0xFFFE and 0xFFFEFDFC are of
// 0xFFFEFDFCFBFAF9F8; a new row must keep this.
constexpr std::array<Known, 4> KnownValues = {
    Known{Counting, 0x0102, 0x01020304, 0x0102030405060708},
    Known{{0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8}, 0xFFFE, 0xFFFEFDFC, 0xFFFEFDFCFBFAF9F8},
    Known{{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, 0x8000, 0x80000000, 0x8000000000000001},
    Known{{0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80}, 0x0080, 0x00800080, 0x0080008000800080},
};

TEST(ByteOrderTest, LoadsReadTheFirstByteAsTheMostSignificant)
{
    for (const Known& known : KnownValues) {
        EXPECT_EQ(ByteOrder::load16(known.bytes.data()), known.value16);
        EXPECT_EQ(ByteOrder::load32(known.bytes.data()), known.value32);
        EXPECT_EQ(ByteOrder::load64(known.bytes.data()), known.value64);
    }
}

TEST(ByteOrderTest, StoresWriteTheirSizeAndNotAByteMore)
{
    // No row contains this byte, so one of their bytes written past the store's size would show.
    constexpr unsigned char Untouched = 0xAA;
    for (const Known& known : KnownValues) {
        Bytes out;
        out.fill(Untouched);
        ByteOrder::store16(out.data(), known.value16);
        EXPECT_EQ(out, (Bytes{known.bytes[0], known.bytes[1], Untouched, Untouched, Untouched, Untouched,
                                  Untouched, Untouched}));
        // Without refilling, the two bytes store16 left would already match and hide a store32
        // that skips them.
        out.fill(Untouched);
        ByteOrder::store32(out.data(), known.value32);
        EXPECT_EQ(out, (Bytes{known.bytes[0], known.bytes[1], known.bytes[2], known.bytes[3], Untouched, Untouched,
                           Untouched, Untouched}));
        ByteOrder::store64(out.data(), known.value64);
        EXPECT_EQ(out, known.bytes);
    }
}

} // namespace
