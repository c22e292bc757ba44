/*
 * Checks completeChecksums, which fills in the IPv4 header and UDP checksums of a packet in place,
 * against known answers and against packets it has to leave alone. The last two tests cover
 * CommandRunner::runPiped, which feeds a tool's input and collects its output, with large inputs
 * and with tools that do not read or do not end.
 */
#include "divert/PacketChecksums.h"
#include "elevated/CommandRunner.h"

#include <gtest/gtest.h>

#include <vector>

using platform::completeChecksums;

namespace {

using Bytes = std::vector<unsigned char>;

} // namespace

// The textbook header (RFC 1071's neighbourhood): 192.168.0.1 -> 192.168.0.199.
TEST(PacketChecksumsTest, TheIpv4HeaderChecksumMatchesAKnownAnswer)
{
    // The checksum field starts as 0xAA 0xAA to show that old contents do not count. With the
    // field taken as zero the words add up to 0x2479C, the carry folds to 0x479E, and its
    // complement is 0xB861.
    Bytes packet = {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11, 0xAA, 0xAA, 0xc0, 0xa8, 0x00, 0x01,
        0xc0, 0xa8, 0x00, 0xc7};
    // The header states a total length of 0x73, so the buffer is filled up to 115 bytes to agree
    // with it.
    packet.resize(0x73, 0);
    completeChecksums(packet);
    EXPECT_EQ(packet[10], 0xb8);
    EXPECT_EQ(packet[11], 0x61);
}

// A UDP datagram 10.0.0.2:50000 -> 192.0.2.2:27725 carrying "hello"; the sum
// was worked out apart from this code.
TEST(PacketChecksumsTest, TheUdpChecksumCoversThePseudoHeader)
{
    // The payload has an odd length, so the final 'o' is summed as 0x6F00. Pseudo-header, UDP
    // header and text add up to 0x33F9D, which folds to 0x3FA0, and the complement is 0xC05F.
    Bytes packet = {0x45, 0, 0, 33, 0, 1, 0, 0, 128, 17, 0, 0, 10, 0, 0, 2, 192, 0, 2, 2, 0xC3, 0x50, 0x6C, 0x4D, 0,
        13, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    completeChecksums(packet);
    EXPECT_EQ(packet[26], 0xC0);
    EXPECT_EQ(packet[27], 0x5F);
}

TEST(PacketChecksumsTest, FragmentsAndShortPacketsKeepTheirTransportBytes)
{
    // 0x20 in byte 6 is the "more fragments" flag.
    Bytes fragment = {0x45, 0, 0, 33, 0, 1, 0x20, 0, 64, 17, 0, 0, 10, 0, 0, 2, 192, 0, 2, 2, 1, 2, 3, 4, 0, 13, 0xAB,
        0xCD, 'h', 'e', 'l', 'l', 'o'};
    completeChecksums(fragment);
    EXPECT_EQ(fragment[26], 0xAB) << "a fragment's transport checksum cannot be known";
    EXPECT_NE(fragment[10] | fragment[11], 0) << "its header checksum still is";

    Bytes tooShort = {0x45, 0, 0, 10};
    const Bytes before = tooShort;
    completeChecksums(tooShort);
    EXPECT_EQ(tooShort, before);
    // 0x4F claims a header of 15 words, 60 bytes, in a packet of 20; summing it would read past
    // the end.
    Bytes badHeader = {0x4F, 0, 0, 20, 0, 0, 0, 0, 64, 17, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes badBefore = badHeader;
    completeChecksums(badHeader);
    EXPECT_EQ(badHeader, badBefore) << "header length beyond the packet";
}

TEST(CommandRunnerPipedTest, TheToolReadsItsInputAndItsOutputComesBack)
{
    const std::string input(200000, 'x'); // more than a pipe holds at once
    const auto run = platform::CommandRunner::runPiped("/usr/bin/wc", {"-c"}, input);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "200000\n");
}

TEST(CommandRunnerPipedTest, AToolThatStopsReadingEndsTheExchangeWithoutKillingUs)
{
    // The tool exits without reading its 1 MiB, so writing on hits a pipe with no reader. That
    // raises SIGPIPE, which by default ends the writing process.
    const auto run = platform::CommandRunner::runPiped("/usr/bin/true", {}, std::string(1 << 20, 'x'));
    EXPECT_EQ(run.exitCode, 0);
    const auto hung = platform::CommandRunner::runPiped("/usr/bin/sleep", {"5"}, {}, std::chrono::milliseconds(100));
    EXPECT_EQ(hung.exitCode, platform::CommandRunner::NotRun) << "a hung tool is ended and reported";
    EXPECT_EQ(platform::CommandRunner::runPiped("relative/tool", {}, {}).exitCode, platform::CommandRunner::NotRun);
}
