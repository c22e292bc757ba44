// libFuzzer target: datagrams from a relay, from the header check through
// opening and the replay window, on one path with a fixed session key. The
// input is a list of records; most are sealed here with the session's key, so
// the fuzzer reaches past the tag, then optionally damaged:
//
//   record: mode (1) | sequence (8, big-endian) | kind (1) | damage at (1) | length (1) | plaintext
//
// An ideal window (every accepted sequence remembered) is the oracle: an
// intact packet is taken exactly when its number is fresh, with its plaintext
// unchanged; a damaged or foreign one is never taken and never moves the
// window.
#include "packet/ByteOrder.h"
#include "pipe/SessionMaterial.h"
#include "tunnel/PacketSealer.h"
#include "tunnel/RelayPath.h"
#include "tunnel/RelayWire.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

namespace {

using sluicer::RelayPath;
namespace RelayWire = sluicer::RelayWire;

// The session: id 1112131415161718, a ticket that names it, a fixed key.
constexpr const char* SessionIdHex = "1112131415161718";
constexpr const char* TicketBase64 = "AQECAAAAAAAREhMUFRYXGAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
constexpr const char* KeyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
constexpr RelayWire::SessionId SessionId{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
constexpr std::size_t RecordHead = 12;

enum class Mode { Intact, Damaged, ForeignSession, Raw };

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// The window as it is meant to behave, without its bitmap.
class IdealWindow {
public:
    bool isFresh(std::uint64_t sequence) const
    {
        if (sequence == 0 || m_accepted.contains(sequence))
            return false;
        return sequence > m_highest || m_highest - sequence < sluicer::ReplayWindow::Size;
    }
    void accept(std::uint64_t sequence)
    {
        m_accepted.insert(sequence);
        m_highest = std::max(m_highest, sequence);
    }

private:
    std::set<std::uint64_t> m_accepted;
    std::uint64_t m_highest = 0;
};

struct Fixture {
    RelayPath path{1, true, 0x0100007F, 4000};
    sluicer::PacketSealer relay;

    Fixture()
    {
        const auto session = sluicer::SessionMaterial::decode(SessionIdHex, TicketBase64, KeyHex);
        require(session.has_value());
        require(path.install(*session, 60000, 0, 1).has_value());
        require(relay.importKey(session->key()));
    }
};

// What the tunnel's receive thread does before a packet takes effect.
RelayPath::Accepted receive(RelayPath& path, unsigned char* packet, std::size_t length,
    std::size_t& plaintextLength, bool& parsed)
{
    RelayWire::Header header;
    parsed = RelayWire::parseRelayHeader(packet, length, header) && header.type == RelayWire::FromRelay
        && length >= RelayWire::Overhead;
    plaintextLength = 0;
    if (!parsed)
        return RelayPath::Accepted::BadTag;
    return path.accept(header, packet, length, plaintextLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fixture fixture;
    IdealWindow window;
    std::span<const unsigned char> rest(data, size);
    while (rest.size() >= RecordHead) {
        const auto mode = static_cast<Mode>(rest[0] % 4);
        const std::uint64_t sequence = sluicer::ByteOrder::load64(rest.data() + 1);
        const std::uint8_t kind = rest[9];
        const std::size_t damageAt = rest[10];
        const std::size_t length = std::min<std::size_t>(rest[11], rest.size() - RecordHead);
        const std::span<const unsigned char> plaintext = rest.subspan(RecordHead, length);
        rest = rest.subspan(RecordHead + length);

        // Exactly the datagram's size, so a read past its end is caught.
        std::vector<unsigned char> packet;
        if (mode == Mode::Raw) {
            packet.assign(plaintext.begin(), plaintext.end());
        } else {
            packet.resize(length + RelayWire::Overhead);
            RelayWire::SessionId id = SessionId;
            if (mode == Mode::ForeignSession)
                id[damageAt % id.size()] ^= 0x80;
            const std::size_t sealed = fixture.relay.seal(RelayWire::FromRelay, kind, id, sequence,
                plaintext.data(), plaintext.size(), packet.data());
            require(sealed == packet.size());
            if (mode == Mode::Damaged)
                packet[damageAt % packet.size()] ^= static_cast<unsigned char>(1u << (kind % 8));
        }

        std::size_t plaintextLength = 0;
        bool parsed = false;
        const RelayPath::Accepted outcome
            = receive(fixture.path, packet.data(), packet.size(), plaintextLength, parsed);
        if (mode != Mode::Intact) {
            require(outcome != RelayPath::Accepted::Yes);
            continue;
        }
        require(parsed);
        const bool fresh = window.isFresh(sequence);
        require((outcome == RelayPath::Accepted::Yes) == fresh);
        require(fresh || outcome == RelayPath::Accepted::Repeat);
        if (outcome == RelayPath::Accepted::Yes) {
            window.accept(sequence);
            require(plaintextLength == plaintext.size());
            require(std::equal(plaintext.begin(), plaintext.end(), packet.begin() + RelayWire::HeaderSize));
        }
    }
    return 0;
}
