/*
 * Feeds command-line text to single parts of the tunnel and prints what they return: the packet
 * sealer, the voice marking of a socket, the top server choice and the game round-trip tracker.
 * The helpers at the top turn list items into typed values and give nullopt for text that does not
 * read, which the modes answer with InvalidInput. A result line is written only after the whole
 * input has been accepted, so a refused run prints no partial result.
 */
#include "selftest/TunnelSelfTests.h"

#include "common/DecimalText.h"
#include "flows/GameRttTracker.h"
#include "packet/Ipv4Text.h"
#include "pipe/KeyText.h"
#include "pipe/SecretWipe.h"
#include "process/AsciiText.h"
#include "report/ExitCode.h"
#include "report/TopServer.h"
#include "tunnel/PacketSealer.h"
#include "tunnel/RelaySocket.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

namespace sluicer {

namespace {

// The port the QoS probe socket is connected to (discard): connecting a UDP
// socket sends nothing.
constexpr std::uint16_t QosProbePort = 9;
// Stands in the event list in place of a payload and carries no time of its own.
constexpr std::string_view OldFlowEvent = "antigo";
constexpr std::uint64_t MicrosPerMilli = 1000;

// Writes two digits per byte, high half first: 0xAF gives index 10 and then 15, so "af".
std::string lowerHex(const unsigned char* bytes, std::size_t length)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(Digits[bytes[i] >> 4]);
        text.push_back(Digits[bytes[i] & 0x0F]);
    }
    return text;
}

// "a.b.c.d:port=packets", with "!" after the count for a voice flow.
std::optional<ServerTraffic> trafficItem(std::string_view item)
{
    const std::size_t colon = item.find(':');
    const std::size_t equals = item.find('=');
    // An equals sign before the colon is refused here, since the length of the port text, equals -
    // colon - 1, would otherwise wrap round.
    if (colon == std::string_view::npos || equals == std::string_view::npos || equals < colon)
        return std::nullopt;
    std::string_view count = item.substr(equals + 1);
    const bool voice = count.ends_with('!');
    if (voice)
        count.remove_suffix(1);
    const std::optional<std::uint32_t> address = parseIpv4(item.substr(0, colon));
    const std::optional<std::uint64_t> port = DecimalText::wholeNumber(item.substr(colon + 1, equals - colon - 1));
    const std::optional<std::uint64_t> packets = DecimalText::wholeNumber(count);
    // The port's range is tested while it is still 64 bits wide; after the cast, 65536 would have
    // become 0.
    if (!address || !port || *port > std::numeric_limits<std::uint16_t>::max() || !packets)
        return std::nullopt;
    return ServerTraffic{*address, static_cast<std::uint16_t>(*port), *packets, voice};
}

// "d:hex@ms": d is o for an outbound payload, any other letter for an
// inbound one.
struct PayloadEvent {
    bool outbound = false;
    std::vector<unsigned char> payload;
    // Microseconds, the unit handed to the tracker, while the command line gives milliseconds.
    std::uint64_t micros = 0;
};

// For "o:0a@25" the @ is at 4, so the hex is the two characters from index 2, "0a", and the time
// is 25 ms, stored as 25000.
std::optional<PayloadEvent> payloadEvent(std::string_view item)
{
    const std::size_t at = item.find('@');
    // The size test stands first so that item[1] exists. Four characters are the least an item can
    // have, as in "o:@5", whose hex part is empty.
    if (item.size() < 4 || item[1] != ':' || at == std::string_view::npos)
        return std::nullopt;
    std::optional<std::vector<unsigned char>> payload = KeyText::hexDecode(item.substr(2, at - 2));
    const std::optional<std::uint64_t> millis = DecimalText::wholeNumber(item.substr(at + 1));
    // Dividing the limit instead of multiplying the input keeps the test itself from overflowing;
    // the largest time accepted is 18446744073709551 ms.
    if (!payload || !millis || *millis > std::numeric_limits<std::uint64_t>::max() / MicrosPerMilli)
        return std::nullopt;
    return PayloadEvent{item[0] == 'o', std::move(*payload), *millis * MicrosPerMilli};
}

} // namespace

TunnelSelfTests::TunnelSelfTests(HelperOutput& output)
    : m_output(output)
{
}

int TunnelSelfTests::sealHello(const std::vector<std::string>& arguments)
{
    std::optional<std::vector<unsigned char>> key = KeyText::hexDecode(arguments[2]);
    const std::optional<std::vector<unsigned char>> sessionId = KeyText::hexDecode(arguments[3]);
    const std::optional<std::uint64_t> sequence = DecimalText::wholeNumber(arguments[4]);
    const std::optional<std::vector<unsigned char>> ticket = KeyText::base64Decode(arguments[5]);
    // The sizes must match exactly: the fixed-size spans below are made from bare pointers, and
    // the session copy writes as many bytes as were decoded.
    const bool readable = key && key->size() == PacketSealer::KeySize && sessionId
        && sessionId->size() == RelayWire::SessionId{}.size() && sequence && ticket
        && ticket->size() == RelayWire::TicketSize;
    if (!readable) {
        // A key that decoded is wiped even when another argument is what made the input
        // unreadable.
        if (key)
            wipeSecret(*key);
        return toInt(ExitCode::InvalidInput);
    }
    PacketSealer sealer;
    const bool keyed = sealer.importKey(std::span<const unsigned char, PacketSealer::KeySize>(key->data(), PacketSealer::KeySize));
    // Wiped before the import's result is looked at, so the decoded bytes are gone on the failing
    // path as well as the good one.
    wipeSecret(*key);
    if (!keyed)
        return toInt(ExitCode::BadSealKey);
    RelayWire::SessionId session{};
    std::copy(sessionId->begin(), sessionId->end(), session.begin());
    std::array<unsigned char, RelayWire::HelloSize> hello{};
    const std::size_t length = sealer.sealHello(session, *sequence,
        std::span<const unsigned char, RelayWire::TicketSize>(ticket->data(), RelayWire::TicketSize), hello.data());
    // A length of zero means that no hello was sealed.
    if (length == 0)
        return toInt(ExitCode::InvalidInput);
    m_output.outputLine(lowerHex(hello.data(), length));
    return toInt(ExitCode::Stopped);
}

int TunnelSelfTests::qos(const std::vector<std::string>& arguments)
{
    const std::optional<std::uint32_t> address = parseIpv4(arguments[2]);
    if (!address)
        return toInt(ExitCode::InvalidInput);
    // The descriptor is owned by this local, so the socket lasts until the mode returns and the
    // marking is tried on an open, connected one.
    const platform::UniqueFd socket = RelaySocket::openConnected(*address, QosProbePort);
    if (!socket.isValid())
        return toInt(ExitCode::RelayOrCapture);
    m_output.outputLine(std::to_string(static_cast<int>(RelaySocket::markAsVoice(socket.get()))));
    return toInt(ExitCode::Stopped);
}

int TunnelSelfTests::topServer(const std::vector<std::string>& arguments)
{
    std::vector<ServerTraffic> flows;
    // All items are parsed before the choice is made, and one that does not read ends the run
    // without a top server.
    for (const std::string_view item : splitOn(arguments[2], ',')) {
        const std::optional<ServerTraffic> flow = trafficItem(item);
        if (!flow)
            return toInt(ExitCode::InvalidInput);
        flows.push_back(*flow);
    }
    m_output.outputLine(pickTopServer(flows));
    return toInt(ExitCode::Stopped);
}

int TunnelSelfTests::gameRtt(const std::vector<std::string>& arguments)
{
    GameRttTracker tracker;
    // Time of the last payload in list order, not the largest one; the offer is asked for at that
    // moment. With "o:01@10,i:02@35" that is 35000 microseconds.
    std::uint64_t lastTime = 0;
    for (const std::string_view item : splitOn(arguments[2], ',')) {
        // Takes effect at its place in the list: payloads before it reach the tracker first, and
        // the last time stays as it was.
        if (item == OldFlowEvent) {
            tracker.setNewFlow(false);
            continue;
        }
        const std::optional<PayloadEvent> event = payloadEvent(item);
        if (!event)
            return toInt(ExitCode::InvalidInput);
        if (event->outbound)
            tracker.onOutbound(event->payload.data(), event->payload.size(), event->micros);
        else
            tracker.onInbound(event->payload.data(), event->payload.size(), event->micros);
        lastTime = event->micros;
    }
    const GameRttOffer offer = tracker.offer(lastTime);
    // A negative time is the tracker's way of saying it has nothing to offer.
    if (offer.ms < 0) {
        m_output.outputLine("-");
        return toInt(ExitCode::Stopped);
    }
    m_output.outputLine(std::string(offer.echo ? "ECO " : "PRIMEIRA ") + std::to_string(offer.ms)
        + (tracker.isVoice() ? " VOZ" : ""));
    return toInt(ExitCode::Stopped);
}

} // namespace sluicer
