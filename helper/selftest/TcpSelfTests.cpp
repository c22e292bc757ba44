/*
 * Runs two checks of the TCP redirect on fixed or command-line input and answers with one output
 * line and an exit code. The reset check builds both resets from one constant game segment, then
 * compares their fields with the constants that segment was written from. The policy check replays
 * a list of events against a fresh TcpNatTables at one fixed time and turns each decision into a
 * letter. Both tests keep their state in locals, so a run leaves nothing behind for the next.
 */
#include "selftest/TcpSelfTests.h"

#include "common/DecimalText.h"
#include "divert/PacketChecksums.h"
#include "packet/ByteOrder.h"
#include "packet/IpPacket.h"
#include "packet/TcpSegments.h"
#include "process/AsciiText.h"
#include "report/ExitCode.h"
#include "tcp/TcpNatTables.h"

#include <array>
#include <set>
#include <span>
#include <string_view>

namespace sluicer {

namespace {

using GameSegment = std::array<unsigned char, 62>;

constexpr std::string_view ResetWord = "reset";
// The same time goes to each policy question and to the final pruning, so no time passes between
// events and the result depends on the input alone.
constexpr std::int64_t PolicyTime = 1000;
// The sample's 20-byte IPv4 header plus its 32-byte TCP header: the reset to the server keeps the
// options and loses only the 10 payload bytes (62 - 10 = 52).
constexpr std::size_t ServerResetSize = 52;
constexpr std::uint32_t GameSequence = 0x11223344;
constexpr std::uint32_t GameAcknowledgement = 0x55667788;
constexpr std::uint16_t GamePort = 54731;
constexpr std::uint16_t ServerPort = 3724;
constexpr std::array<unsigned char, 4> GameAddress = {192, 168, 1, 64};
constexpr std::array<unsigned char, 4> ServerAddress = {192, 0, 2, 1};

// 192.168.1.64:54731 -> 192.0.2.1:3724, TTL 128, sequence 0x11223344,
// acknowledgement 0x55667788, a 32-byte TCP header (no-op, no-op, time
// stamp), PSH+ACK, window 1024, 10 payload bytes; checksums left zero.
constexpr GameSegment GameSample = {0x45, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x40, 0x00, 0x80, 0x06, 0x00, 0x00, 0xC0,
    0xA8, 0x01, 0x40, 0xC0, 0x00, 0x02, 0x01, 0xD5, 0xCB, 0x0E, 0x8C, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
    0x80, 0x18, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x08, 0x0A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x00, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// In an IPv4 header the source address starts at byte 12 and the destination at byte 16; the
// caller must supply at least 20 bytes.
bool hasAddresses(const unsigned char* ip, const std::array<unsigned char, 4>& from, const std::array<unsigned char, 4>& to)
{
    return std::equal(from.begin(), from.end(), ip + 12) && std::equal(to.begin(), to.end(), ip + 16);
}

// An IPv4/TCP packet whose IPv4 header is its first 20 bytes, checksums
// completed by the capture layer and checked by our own reading of them.
bool checksumValidAfterLayer(std::span<unsigned char> packet)
{
    platform::completeChecksums(packet);
    return verifyTcpChecksum(packet.data(), packet.size());
}

// This reset has to look as if the server sent it, so addresses and ports are the sample's swapped
// round. Its sequence must be the game's acknowledgement, 0x55667788, the next byte the game
// expects from the server. Of the four watched flags RST alone may be set; other flags are not
// looked at. The checksum comes last because completing it writes into the packet.
bool gameResetIsRight(std::array<unsigned char, TcpSegments::RstToGameSize>& reset, std::size_t length)
{
    const unsigned char* tcp = reset.data() + IpPacket::HeaderSize;
    constexpr std::uint8_t Watched = TcpSegments::Fin | TcpSegments::Syn | TcpSegments::Rst | TcpSegments::Ack;
    return length == TcpSegments::RstToGameSize && hasAddresses(reset.data(), ServerAddress, GameAddress)
        && ByteOrder::load16(tcp) == ServerPort && ByteOrder::load16(tcp + 2) == GamePort
        && ByteOrder::load32(tcp + 4) == GameAcknowledgement
        && (TcpSegments::flagsOf(tcp) & Watched) == TcpSegments::Rst && checksumValidAfterLayer(reset);
}

// This reset travels the game's own way, so ports and sequence stay those of the sample. PSH must
// be gone along with the payload, and the IPv4 total length at byte 2 must have shrunk to 52 as
// well. The length test comes first, so first(length) is never reached with a length beyond the
// array.
bool serverResetIsRight(GameSegment& segment, std::size_t length)
{
    const unsigned char* tcp = segment.data() + IpPacket::HeaderSize;
    const std::uint8_t flags = TcpSegments::flagsOf(tcp);
    return length == ServerResetSize && ByteOrder::load16(segment.data() + 2) == ServerResetSize
        && (flags & TcpSegments::Rst) != 0 && (flags & TcpSegments::Ack) != 0 && (flags & TcpSegments::Psh) == 0
        && ByteOrder::load32(tcp + 4) == GameSequence && ByteOrder::load16(tcp) == GamePort
        && ByteOrder::load16(tcp + 2) == ServerPort
        && checksumValidAfterLayer(std::span(segment).first(length));
}

} // namespace

TcpSelfTests::TcpSelfTests(HelperOutput& output)
    : m_output(output)
{
}

int TcpSelfTests::tcpRst(const std::vector<std::string>&)
{
    GameSegment segment = GameSample;
    unsigned char* tcp = segment.data() + IpPacket::HeaderSize;
    std::array<unsigned char, TcpSegments::RstToGameSize> toGame{};
    // Must run before makeRstAckToServer, which turns this same segment into the server's reset in
    // place; the game's reset needs the segment as captured.
    const std::size_t gameLength = TcpSegments::buildRstToGame(segment.data(), tcp, toGame);
    const bool gameOk = gameResetIsRight(toGame, gameLength);
    const std::size_t serverLength = TcpSegments::makeRstAckToServer(segment.data(), tcp);
    const bool serverOk = serverResetIsRight(segment, serverLength);
    m_output.outputLine(std::string(gameOk ? "GAME_OK" : "GAME_BAD") + (serverOk ? " SERVER_OK" : " SERVER_BAD"));
    return toInt(gameOk && serverOk ? ExitCode::Stopped : ExitCode::SelfTestFault);
}

int TcpSelfTests::tcpExisting(const std::vector<std::string>& arguments)
{
    // Indexes 2 and 3 are read without a size test, so the caller has to have checked the argument
    // count; only the optional fifth argument is tested here.
    std::vector<std::uint16_t> existing;
    for (const std::string_view port : splitOn(arguments[2], ','))
        existing.push_back(DecimalText::leadingPort(port));
    const bool resetAllowed = arguments.size() == 5 && arguments[4] == ResetWord;
    TcpNatTables tables;
    tables.restart(existing);
    // Ports the table has answered Nat for. Their later events get R without asking the table
    // again: if the first event of 5000:s,5000:x gives Nat, the line starts with RR.
    std::set<std::uint16_t> redirected;
    std::string letters;
    for (const std::string_view event : splitOn(arguments[3], ',')) {
        const std::size_t colon = event.find(':');
        // The second test catches a colon with nothing after it: in "5000:" the colon is at 4 and
        // the size is 5, so there is no kind to read. Returning here prints no letters, not even
        // those of earlier events.
        if (colon == std::string_view::npos || colon + 1 >= event.size())
            return toInt(ExitCode::InvalidInput);
        const std::uint16_t port = DecimalText::leadingPort(event.substr(0, colon));
        const char kind = event[colon + 1];
        if (redirected.contains(port)) {
            letters.push_back('R');
            continue;
        }
        // Kind s sets the first flag and f the second; any other letter leaves both false. Only
        // the first character after the colon counts.
        switch (tables.existingConnectionPolicy(port, kind == 's', kind == 'f', PolicyTime, resetAllowed)) {
        case ExistingPolicy::Nat:
            redirected.insert(port);
            letters.push_back('R');
            break;
        case ExistingPolicy::Direct:
            letters.push_back('D');
            break;
        case ExistingPolicy::Reset:
            letters.push_back('X');
            break;
        }
    }
    m_output.outputLine(letters + " " + std::to_string(tables.pruneDirectTable(PolicyTime)));
    return toInt(ExitCode::Stopped);
}

} // namespace sluicer
