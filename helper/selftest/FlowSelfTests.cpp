/*
 * Carries out the capture side's self-tests, each turning its arguments or two built-in packets
 * into a short text answer. The helpers parse the slot notation and verify checksums independently
 * of the routine that filled them in. Results go to the output as words, letters or numbers; the
 * exit code tells only whether the input could be read, so a wrong checksum still ends with the
 * Stopped code. The modes index their arguments directly and rely on the caller having checked the
 * count.
 */
#include "selftest/FlowSelfTests.h"

#include "capture/CaptureSlot.h"
#include "common/DecimalText.h"
#include "divert/PacketChecksums.h"
#include "packet/ByteOrder.h"
#include "packet/IpPacket.h"
#include "packet/Ipv4Text.h"
#include "process/AsciiText.h"
#include "report/ExitCode.h"

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <limits>
#include <optional>
#include <string_view>

namespace sluicer {

namespace {

using TcpPacket = std::array<unsigned char, 47>;
using UdpPacket = std::array<unsigned char, 33>;

// Index 0 is the program path and index 1 the mode.
constexpr std::size_t LocalDestFirstAddress = 2;
// A ones' complement sum over data that includes its own correct checksum comes to this value.
constexpr std::uint16_t AllOnes = 0xFFFF;
constexpr std::uint16_t ExpectedUdpPort = 27725;
// The 47 sample bytes less 20 of IPv4 header and 20 of TCP header.
constexpr std::size_t ExpectedTcpPayload = 7;
// The 33 sample bytes less 20 of IPv4 header and 8 of UDP header.
constexpr std::size_t ExpectedUdpPayload = 5;

// 192.168.1.64:54731 -> 192.0.2.1:3724, identification 0x1234, don't
// fragment, TTL 64, sequence bytes 1 2 3 4, PSH+ACK, 7 payload bytes; both
// checksums left zero.
constexpr TcpPacket TcpSample = {0x45, 0x00, 0x00, 0x2F, 0x12, 0x34, 0x40, 0x00, 0x40, 0x06, 0x00, 0x00, 0xC0, 0xA8,
    0x01, 0x40, 0xC0, 0x00, 0x02, 0x01, 0xD5, 0xCB, 0x0E, 0x8C, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0x50,
    0x18, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 'p', 'a', 'y', 'l', 'o', 'a', 'd'};

// 10.0.0.2:50000 -> 192.0.2.2:27725, identification 1, TTL 128, UDP length
// 13, payload "hello"; both checksums left zero.
constexpr UdpPacket UdpSample = {0x45, 0x00, 0x00, 0x21, 0x00, 0x01, 0x00, 0x00, 0x80, 0x11, 0x00, 0x00, 0x0A, 0x00,
    0x00, 0x02, 0xC0, 0x00, 0x02, 0x02, 0xC3, 0x50, 0x6C, 0x4D, 0x00, 0x0D, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o'};

bool parsesAsExpected(const TcpPacket& tcp, const UdpPacket& udp)
{
    IpPacket parsedTcp;
    IpPacket parsedUdp;
    // The order matters: the parse result and the null test come before the fields that depend on
    // them.
    return parseIpPacket(tcp.data(), tcp.size(), parsedTcp) && parsedTcp.tcp != nullptr
        && parsedTcp.payloadLength == ExpectedTcpPayload && parseIpPacket(udp.data(), udp.size(), parsedUdp)
        && parsedUdp.udp != nullptr && ntohs(parsedUdp.destinationPortRaw()) == ExpectedUdpPort
        && parsedUdp.payloadLength == ExpectedUdpPayload;
}

// The IPv4 header and the UDP checksum over the pseudo-header both sum to all ones.
bool udpChecksumsVerify(const UdpPacket& packet)
{
    if (onesComplementSum(packet.data(), IpPacket::HeaderSize, 0) != AllOnes)
        return false;
    // 33 - 20 = 13, the same number the sample carries in its UDP length field.
    const std::size_t udpLength = packet.size() - IpPacket::HeaderSize;
    std::array<unsigned char, 12> pseudoHeader{};
    // Bytes 12 to 19 of the IPv4 header are the source and destination addresses. After these 8
    // bytes the pseudo-header has a zero byte, the protocol at 9 and the UDP length at 10 and 11.
    std::copy_n(packet.begin() + 12, 8, pseudoHeader.begin());
    pseudoHeader[9] = IpPacket::Udp;
    ByteOrder::store16(pseudoHeader.data() + 10, static_cast<std::uint16_t>(udpLength));
    const std::uint16_t pseudoSum = onesComplementSum(pseudoHeader.data(), pseudoHeader.size(), 0);
    // The pseudo-header's sum is the starting value, so both pieces count as one run of data. The
    // pseudo-header's even length keeps the 16-bit words aligned across the join.
    return onesComplementSum(packet.data() + IpPacket::HeaderSize, udpLength, pseudoSum) == AllOnes;
}

std::uint32_t atoiProcessId(std::string_view text)
{
    // Clamped before the cast: 4294967296 becomes 4294967295 here, where the cast alone would wrap
    // it to 0.
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(DecimalText::leadingNumber(text), 0, std::numeric_limits<std::uint32_t>::max()));
}

// "first-last" or a single port; empty items are skipped.
std::vector<PortRange> slotRanges(std::string_view text)
{
    std::vector<PortRange> ranges;
    for (const std::string_view item : splitOn(text, '+')) {
        if (item.empty())
            continue;
        const std::size_t hyphen = item.find('-');
        // Without a hyphen, find() gives npos and substr() takes the whole item. "3724-3730+27725"
        // gives 3724-3730 and 27725-27725. Ends given in reverse order are kept as they stand.
        const std::uint16_t first = DecimalText::leadingPort(item.substr(0, hyphen));
        const bool single = hyphen == std::string_view::npos;
        ranges.push_back({first, single ? first : DecimalText::leadingPort(item.substr(hyphen + 1))});
    }
    return ranges;
}

// "ranges;marks;ids"
std::optional<CaptureSlot> slotFrom(std::string_view text)
{
    const std::size_t firstSemicolon = text.find(';');
    const std::size_t secondSemicolon
        = firstSemicolon == std::string_view::npos ? std::string_view::npos : text.find(';', firstSemicolon + 1);
    if (secondSemicolon == std::string_view::npos)
        return std::nullopt;
    // For "3724;ps;12+15" the semicolons are at 4 and 7, so the marks are the 2 characters from 5,
    // "ps".
    const std::string_view marks = text.substr(firstSemicolon + 1, secondSemicolon - firstSemicolon - 1);
    CaptureSlot slot;
    slot.ranges = slotRanges(text.substr(0, firstSemicolon));
    // Each mark is looked for on its own, so their order does not matter and other letters are
    // ignored.
    slot.isProcessBound = marks.find('p') != std::string_view::npos;
    slot.isFallbackExcluded = marks.find('f') != std::string_view::npos;
    slot.isStrict = marks.find('s') != std::string_view::npos;
    // Skipping empty items means a slot that ends at its second semicolon has no process ids.
    for (const std::string_view id : splitOn(text.substr(secondSemicolon + 1), '+')) {
        if (!id.empty())
            slot.processIds.insert(atoiProcessId(id));
    }
    return slot;
}

// A single port is written with both ends, as in "UNIAO 3724-3730,27725-27725"; with no ranges
// only the word and its space remain.
std::string unionLine(const std::vector<PortRange>& ranges)
{
    std::string line = "UNIAO ";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0)
            line += ',';
        line += std::to_string(ranges[i].first) + "-" + std::to_string(ranges[i].last);
    }
    return line;
}

} // namespace

FlowSelfTests::FlowSelfTests(HelperOutput& output)
    : m_output(output)
{
}

int FlowSelfTests::checksum(const std::vector<std::string>&)
{
    TcpPacket tcp = TcpSample;
    UdpPacket udp = UdpSample;
    // Parsed before the checksums are filled in, so PARSE_OK does not depend on them.
    const bool parses = parsesAsExpected(tcp, udp);
    recalcChecksums(tcp.data(), tcp.size());
    recalcChecksums(udp.data(), udp.size());
    // The capture layer completes checksums with a routine of its own: the
    // two must agree to the byte.
    TcpPacket layerTcp = TcpSample;
    UdpPacket layerUdp = UdpSample;
    platform::completeChecksums(layerTcp);
    platform::completeChecksums(layerUdp);
    // Whole packets are compared, so a routine that changed any byte besides the checksums would
    // also show as DIFF.
    const bool same = layerTcp == tcp && layerUdp == udp;
    std::string line = parses ? "PARSE_OK" : "PARSE_BAD";
    line += verifyTcpChecksum(tcp.data(), tcp.size()) ? " TCP_OK" : " TCP_BAD";
    line += udpChecksumsVerify(udp) ? " UDP_OK" : " UDP_BAD";
    line += same ? " SAME" : " DIFF";
    m_output.outputLine(line);
    return toInt(ExitCode::Stopped);
}

int FlowSelfTests::localDest(const std::vector<std::string>& arguments)
{
    // Letters are collected first and printed after the last address, so one bad address among
    // good ones leaves no partial answer.
    std::string letters;
    for (std::size_t i = LocalDestFirstAddress; i < arguments.size(); ++i) {
        const std::optional<std::uint32_t> address = parseIpv4(arguments[i]);
        if (!address)
            return toInt(ExitCode::InvalidInput);
        letters.push_back(isLocalAddress(*address) ? 'L' : 'R');
    }
    m_output.outputLine(letters);
    return toInt(ExitCode::Stopped);
}

int FlowSelfTests::pickSlot(const std::vector<std::string>& arguments)
{
    std::vector<CaptureSlot> slots;
    // Slots keep the order of the text, and the index printed below counts from 0 in that order.
    // One malformed slot refuses the whole list.
    for (const std::string_view text : splitOn(arguments[2], '/')) {
        std::optional<CaptureSlot> slot = slotFrom(text);
        if (!slot)
            return toInt(ExitCode::InvalidInput);
        slots.push_back(std::move(*slot));
    }
    const std::string_view query = arguments[3];
    const std::size_t at = query.find('@');
    if (at == std::string_view::npos)
        return toInt(ExitCode::InvalidInput);
    const std::string_view processText = query.substr(at + 1);
    // "3724@?" asks about port 3724 with its process unknown, which is different from a known
    // process with id 0.
    const bool isProcessKnown = processText != "?";
    // The namespace is needed because this method's own name hides the free function. For an
    // unknown process the 0 is only a filler; the flag before it tells the two cases apart.
    const int index = sluicer::pickSlot(slots, DecimalText::leadingPort(query.substr(0, at)), isProcessKnown,
        isProcessKnown ? atoiProcessId(processText) : 0);
    m_output.outputLine(std::to_string(index));
    // The union covers all slots, whichever one was chosen, and is printed even when none was.
    m_output.outputLine(unionLine(uniteSlotRanges(slots)));
    return toInt(ExitCode::Stopped);
}

} // namespace sluicer
