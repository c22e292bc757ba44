/*
 * Runs the engine over a scripted frame layer, so its start, filter table, dispatch, sending and
 * stop can be checked without a real adapter. Test and layer share one log: the test holds frames
 * in it and reads back the calls and sends the engine made. A reader thread of the engine takes
 * the held frames and calls the capture's handlers, which record the packet and answer with the
 * chosen verdict. So a test sets its script and verdict before the start, and reads results once a
 * marker frame or an awaited call shows how far the reader got.
 */
#include "capture/FrameCaptureEngine.h"
#include "GameDatagrams.h"
#include "RecordingOutput.h"
#include "ScriptedFrameLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <dirent.h>
#include <future>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace std::chrono_literals;
using sluicer::CaptureEngine;
using sluicer::CaptureHandle;
using sluicer::CaptureInfo;
using sluicer::CaptureOrigin;
using sluicer::FrameCaptureEngine;
using sluicer::FrameLayer;
using sluicer::PortRange;
using Bytes = std::vector<unsigned char>;
using Frame = FrameLayer::Frame;
using Row = FrameLayer::FilterRow;

namespace {

// The leading 0x02 marks a locally administered unicast address, so neither one can be a vendor's.
constexpr std::array<std::uint8_t, 6> LocalMac{0x02, 0, 0, 0, 0, 0x01};
constexpr std::array<std::uint8_t, 6> GatewayMac{0x02, 0, 0, 0, 0, 0x02};
constexpr std::uint16_t ArpType = 0x0806;
constexpr std::uint16_t ForwarderPort = 40000;

FrameLayer::Adapter ethernet(std::uint64_t handle)
{
    return {handle, FrameLayer::EthernetMedium, LocalMac};
}

// Builds the 14 bytes before the packet: destination, source, then the type with its high byte
// first, so 0x86DD is written as 86 DD. The two addresses swap with the direction.
Bytes etherHeader(bool outgoing, std::uint16_t etherType)
{
    Bytes header;
    const auto& destination = outgoing ? GatewayMac : LocalMac;
    const auto& source = outgoing ? LocalMac : GatewayMac;
    header.insert(header.end(), destination.begin(), destination.end());
    header.insert(header.end(), source.begin(), source.end());
    header.push_back(static_cast<unsigned char>(etherType >> 8));
    header.push_back(static_cast<unsigned char>(etherType & 0xFF));
    return header;
}

Bytes frameBytes(const Bytes& packet, bool outgoing, std::uint16_t etherType = 0x0800)
{
    Bytes bytes = etherHeader(outgoing, etherType);
    bytes.insert(bytes.end(), packet.begin(), packet.end());
    return bytes;
}

// The copy does not check the size: `bytes` must fit the frame's own storage. What lies past
// `length` is not part of the frame.
Frame frameOf(const Bytes& bytes, bool outgoing, std::uint32_t tag = 0)
{
    Frame frame;
    frame.flags = outgoing ? FrameLayer::Outgoing : FrameLayer::Incoming;
    frame.vlanTag = tag;
    frame.length = static_cast<std::uint32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), frame.bytes.begin());
    return frame;
}

// 20 bytes of IPv4 header, 8 of UDP and the payload: 32 bytes by default, 30 with a payload of 2.
// Port 27015 lies in the UDP range most tests here capture.
Bytes gameUdp(std::size_t payload = 4)
{
    return GameDatagrams::udpPacket("192.168.1.10", 50000, "198.18.0.9", 27015, Bytes(payload, 0x5a));
}

// 40 bytes, two headers and no data. The destination 443 is the TCP range the tests capture; the
// source port can be set so that a segment looks like the forwarder's answer.
Bytes gameTcp(std::uint16_t sourcePort = 50001)
{
    return GameDatagrams::tcpSegment("192.168.1.10", sourcePort, "198.18.0.9", 443, 0x02);
}

// Only the type matters here, the 28 bytes of body are filler. The frame is not IPv4, so it goes
// on without a handler seeing it, which is what makes it usable as a marker.
Bytes arp()
{
    return frameBytes(Bytes(28, 0x11), true, ArpType);
}

// Reads in network order, so 12 34 gives 0x1234. A read past the end gives 0, which lets a short
// frame fail the comparison instead of throwing.
std::uint16_t load16(const Bytes& bytes, std::size_t at)
{
    return bytes.size() < at + 2 ? 0 : static_cast<std::uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1));
}

// What the engine's handlers were given; each answers with the verdict the
// test chose.
struct Handled {
    char protocol = 0; // 'u' or 't'
    std::size_t length = 0;
    CaptureInfo info;
    // A copy, so the test can look at it after the handler has returned.
    Bytes packet;
};

enum class Verdict { PassOn, Consume };

// Handlers run on the engine's reader thread while the test body looks on, which decides how the
// members are shared. The handlers hold a pointer to the fixture, so a capture must not outlive
// it.
class FrameEngineTest : public testing::Test {
protected:
    void makeEngine(FrameLayerLog::Script script)
    {
        // The log is shared and not handed over: the engine owns the layer, and the test still
        // needs to script and read it.
        m_log = std::make_shared<FrameLayerLog>(std::move(script));
        m_engine = std::make_unique<FrameCaptureEngine>(std::make_unique<ScriptedFrameLayer>(m_log), 1,
            [](pid_t) { return std::string(); });
    }

    CaptureEngine::WholeCapture capture(std::vector<PortRange> udp, std::vector<PortRange> tcp)
    {
        CaptureEngine::WholeCapture whole;
        whole.relayAddresses = {GameDatagrams::ip("198.18.5.5")};
        whole.udpRanges = std::move(udp);
        whole.tcpRanges = std::move(tcp);
        // The forwarder has a port only when TCP is captured, so a capture without TCP ranges
        // carries 0.
        whole.forwarderPort = whole.tcpRanges.empty() ? 0 : ForwarderPort;
        whole.udp = [this](CaptureHandle& handle, unsigned char* packet, std::size_t length, const CaptureInfo& info) {
            take('u', handle, packet, length, info);
        };
        whole.tcp = [this](CaptureHandle& handle, unsigned char* packet, std::size_t length, const CaptureInfo& info) {
            take('t', handle, packet, length, info);
        };
        // Only notes the request. Nothing stops by itself, so a test that wants the stop still
        // closes the handle.
        whole.requestStop = [this] { m_stopRequested = true; };
        whole.output = &m_output;
        return whole;
    }

    void take(char protocol, CaptureHandle& handle, unsigned char* packet, std::size_t length, const CaptureInfo& info)
    {
        {
            // Recorded before the verdict is given: passing on causes the send that a test waits
            // for, and the record must be there by then. The lock ends with this block, so the
            // engine is not called while it is held.
            const std::lock_guard guard(m_lock);
            m_handled.push_back({protocol, length, info, Bytes(packet, packet + length)});
        }
        // Read without the lock, so the verdict has to be set before the engine starts.
        if (m_verdict == Verdict::PassOn)
            handle.passOn(info);
        else
            handle.consume(info);
    }

    std::vector<Handled> handled()
    {
        // Returns a copy made under the lock, since the reader may still be adding to the list.
        const std::lock_guard guard(m_lock);
        return m_handled;
    }

    // Holds `frame` on the adapter, then an ARP marker, and waits until the
    // marker went on: by then the frame was dispatched.
    std::vector<FrameLayerLog::Sent> dispatch(std::uint64_t adapter, const Frame& frame)
    {
        // Sends made earlier in the test are counted first, so they can be cut off the result.
        const std::size_t before = m_log->sends().size();
        m_log->hold(adapter, frame);
        m_log->hold(adapter, frameOf(arp(), true));
        // One more send may be the frame itself and not yet the marker. The loop therefore looks
        // again until the marker is last, for at most 200 times 5 ms, one second.
        std::vector<FrameLayerLog::Sent> sends = m_log->awaitSends(before + 1);
        for (int tries = 0; tries < 200 && (sends.empty() || sends.back().bytes != arp()); ++tries) {
            std::this_thread::sleep_for(5ms);
            sends = m_log->sends();
        }
        EXPECT_FALSE(sends.empty());
        EXPECT_EQ(sends.back().bytes, arp()) << "the marker went on last";
        // With the earlier sends and the marker gone, what is left is what the frame itself
        // caused: empty when it was consumed or dropped.
        sends.erase(sends.begin(), sends.begin() + static_cast<std::ptrdiff_t>(before));
        sends.pop_back();
        return sends;
    }

    std::shared_ptr<FrameLayerLog> m_log;
    std::unique_ptr<FrameCaptureEngine> m_engine;
    RecordingOutput m_output;
    // Guards m_handled, which the reader thread fills and the test reads.
    std::mutex m_lock;
    std::vector<Handled> m_handled;
    Verdict m_verdict = Verdict::PassOn;
    // Atomic because the request can come from the reader thread while the test polls it.
    std::atomic<bool> m_stopRequested{false};
};

// ---- the start, and each way it fails ------------------------------------------

struct StartCase {
    const char* name;
    // Changes a script that already lists Ethernet adapter 7, so a case states only what differs.
    std::function<void(FrameLayerLog::Script&)> arrange;
    bool starts;
    std::string line;
    // Left empty where the list would be too long to spell out; the test then checks just that
    // adapter 33 is not in it.
    std::vector<std::string> calls; // up to the start's end; a failed start has undone itself
};

class FrameEngineStartTest : public FrameEngineTest, public testing::WithParamInterface<StartCase> {
};

// One line is expected whether the start succeeds or fails, and a failed start gives no handle.
// The calls are compared in order, so they also show how far a failed start got before it reset
// the layer.
TEST_P(FrameEngineStartTest, StartsWithItsLineOrUndoesItself)
{
    FrameLayerLog::Script script;
    script.adapters = {ethernet(7)};
    GetParam().arrange(script);
    makeEngine(script);
    CaptureEngine::Opened opened = m_engine->start(capture({{27015, 27030}}, {}));
    EXPECT_EQ(opened.handle != nullptr, GetParam().starts);
    EXPECT_EQ(m_output.errors(), std::vector<std::string>{GetParam().line});
    // Read while `opened` is still alive, so the list ends with the start.
    const std::vector<std::string> calls = m_log->calls();
    if (!GetParam().calls.empty())
        EXPECT_EQ(calls, GetParam().calls);
    else
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "event 33"), calls.end()) << "the 33rd is never touched";
}

// "load 3" is the size of the table for this capture: one relay row, one UDP range and the closing
// row that passes everything. The line's first number counts the filtered adapters, the second the
// listed ones. An adapter that refuses is left out, and the start fails when none remains. If its
// mode is refused after its event was set, that event is closed before the reset. The codes 5 and
// 22 are EIO and EINVAL.
INSTANTIATE_TEST_SUITE_P(Table, FrameEngineStartTest,
    testing::Values(
        StartCase{"OneOfTwoAdaptersIsEthernet",
            [](FrameLayerLog::Script& s) { s.adapters = {{9, 71, LocalMac}, ethernet(7)}; }, true,
            "ndis: 1 placa(s) com filtro (de 2)", {"adapters", "load 3", "event 7", "mode 7 1"}},
        StartCase{"OnlyTheFirst32ListedAreFiltered",
            [](FrameLayerLog::Script& s) {
                // Clears the default adapter first, so the handles run from 1 to 33 without a
                // duplicate and 33 is the one beyond the limit of 32.
                s.adapters.clear();
                for (std::uint64_t handle = 1; handle <= 33; ++handle)
                    s.adapters.push_back(ethernet(handle));
            },
            true, "ndis: 32 placa(s) com filtro (de 33)", {}},
        StartCase{"AdapterListRefused", [](FrameLayerLog::Script& s) { s.adaptersError = EIO; }, false,
            "ndis: sem lista de placas code=5", {"adapters", "reset"}},
        StartCase{"TableRefused", [](FrameLayerLog::Script& s) { s.tableError = EINVAL; }, false,
            "ndis: tabela de filtros recusada code=22", {"adapters", "load 3", "reset"}},
        StartCase{"NoEthernetAdapter", [](FrameLayerLog::Script& s) { s.adapters = {{9, 71, LocalMac}}; }, false,
            "ndis: 0 placa(s) com filtro (de 1)", {"adapters", "load 3", "reset"}},
        StartCase{"EventRefused", [](FrameLayerLog::Script& s) { s.refusedEvents = {7}; }, false,
            "ndis: 0 placa(s) com filtro (de 1)", {"adapters", "load 3", "event 7", "reset"}},
        StartCase{"ModeRefusedClosesTheEvent", [](FrameLayerLog::Script& s) { s.refusedModes = {7}; }, false,
            "ndis: 0 placa(s) com filtro (de 1)", {"adapters", "load 3", "event 7", "mode 7 1", "close-event 7", "reset"}}),
    [](const testing::TestParamInfo<StartCase>& row) { return row.param.name; });

// The first handle is still held when the second start is tried, and the second gets none.
TEST_F(FrameEngineTest, ALayerStartedOnceIsNotStartedAgain)
{
    FrameLayerLog::Script script;
    script.adapters = {ethernet(7)};
    makeEngine(script);
    CaptureEngine::Opened first = m_engine->start(capture({{1, 2}}, {}));
    ASSERT_TRUE(first.handle);
    EXPECT_FALSE(m_engine->start(capture({{1, 2}}, {})).handle);
}

// ---- the filter table --------------------------------------------------------

TEST(FrameEngineTableTest, RelaysPassFirstThenUdpThenTcpAndTheForwarderThenEverythingPasses)
{
    CaptureEngine::WholeCapture capture;
    const std::uint32_t exitRelay = GameDatagrams::ip("203.0.113.5");
    const std::uint32_t entryRelay = GameDatagrams::ip("198.51.100.7");
    // Four entries that must give two rows: the repeated relay counts once and the zero address is
    // left out.
    capture.relayAddresses = {exitRelay, entryRelay, exitRelay, 0};
    capture.udpRanges = {{27015, 27030}, {3478, 3478}};
    capture.tcpRanges = {{443, 443}};
    capture.forwarderPort = ForwarderPort;

    // Sets nothing but the destination, so the comparison also covers the defaults of the other
    // fields.
    const auto pass = [](std::uint32_t address) {
        Row row;
        row.destination = address;
        return row;
    };
    // 17 is UDP and 6 is TCP. The captured ranges match the destination port, but the forwarder
    // matches the source port, because its answers leave from there.
    const auto redirect = [](std::uint8_t protocol, std::optional<PortRange> source, std::optional<PortRange> destination) {
        Row row;
        row.action = FrameLayer::Action::Redirect;
        row.protocol = protocol;
        row.sourcePorts = source;
        row.destinationPorts = destination;
        return row;
    };
    Row everything;
    everything.direction = FrameLayer::Outgoing | FrameLayer::Incoming;
    // The comparison covers the order too. The relay rows stand above the redirects so that a port
    // range cannot take the relays' own traffic, and the row that matches everything comes last,
    // where it cannot hide the others. That makes 2 relays, 2 UDP ranges, 1 TCP range, the
    // forwarder and the last row: 7.
    const std::vector<Row> expected{pass(exitRelay), pass(entryRelay), redirect(17, {}, PortRange{27015, 27030}),
        redirect(17, {}, PortRange{3478, 3478}), redirect(6, {}, PortRange{443, 443}),
        redirect(6, PortRange{ForwarderPort, ForwarderPort}, {}), everything};
    EXPECT_EQ(FrameCaptureEngine::filterTable(capture), expected);

    // The forwarder port stays set on purpose: its row must depend on the TCP ranges and not on
    // the port. Both TCP rows go, so 7 become 5.
    capture.tcpRanges.clear();
    const std::vector<Row> withoutTcp = FrameCaptureEngine::filterTable(capture);
    EXPECT_EQ(withoutTcp.size(), 5u);
    EXPECT_TRUE(std::none_of(withoutTcp.begin(), withoutTcp.end(), [](const Row& row) { return row.protocol == 6; }));
}

// ---- each frame's way through the dispatch -------------------------------------

struct DispatchCase {
    const char* name;
    Frame frame;
    bool udpOn;
    bool tcpOn;
    // Matters even where no handler is expected: with Consume, a frame wrongly given to a handler
    // would also be missing from the sends.
    Verdict verdict;
    char handledBy;                  // 0: no handler
    // The IP packet's length, without the 14 bytes of Ethernet header and without padding.
    std::size_t handledLength;
    // Without the marker; empty when the frame is consumed.
    std::vector<FrameLayerLog::Sent> sent;
};

// The direction sets both the way and the flag: an outgoing frame goes to the adapter, an incoming
// one up to the stack. The adapter is 7, the one the dispatch tests use.
FrameLayerLog::Sent sentAs(const Bytes& bytes, bool outgoing, std::uint32_t tag = 0)
{
    return {outgoing, 7, outgoing ? FrameLayer::Outgoing : FrameLayer::Incoming, tag, bytes};
}

// Fills up with zeros as Ethernet does for short frames. With a payload of 2 the frame has 14 + 30
// = 44 bytes, so padding to 60 adds 16 that must reach neither the handler nor the wire.
Frame padded(const Bytes& bytes, std::size_t to)
{
    Bytes longer = bytes;
    longer.resize(to, 0);
    return frameOf(longer, true);
}

// An IPv4 header whose total length claims more than the frame carries.
Bytes overlong()
{
    Bytes packet = gameUdp();
    // 0x03E8 claims 1000 bytes where the packet has 32.
    packet[2] = 0x03;
    packet[3] = 0xE8;
    return frameBytes(packet, true);
}

class FrameEngineDispatchTest : public FrameEngineTest, public testing::WithParamInterface<DispatchCase> {
};

TEST_P(FrameEngineDispatchTest, EveryFrameIsTakenOrSentOn)
{
    const DispatchCase& c = GetParam();
    FrameLayerLog::Script script;
    script.adapters = {ethernet(7)};
    makeEngine(script);
    // Set before the start, because from then on the reader thread may use it.
    m_verdict = c.verdict;
    CaptureEngine::Opened opened = m_engine->start(
        capture(c.udpOn ? std::vector<PortRange>{{27015, 27030}} : std::vector<PortRange>{},
            c.tcpOn ? std::vector<PortRange>{{443, 443}} : std::vector<PortRange>{}));
    ASSERT_TRUE(opened.handle);

    const std::vector<FrameLayerLog::Sent> sent = dispatch(7, c.frame);

    // No further wait is needed: the marker was held after the frame and has gone on, so the
    // frame's handler has returned.
    const std::vector<Handled> seen = handled();
    if (c.handledBy == 0) {
        EXPECT_TRUE(seen.empty());
    } else {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].protocol, c.handledBy);
        EXPECT_EQ(seen[0].length, c.handledLength);
        EXPECT_EQ(seen[0].info.outbound, (c.frame.flags & FrameLayer::Outgoing) != 0);
        EXPECT_EQ(seen[0].info.origin.adapterHandle, 7u);
        // An incoming frame has the two addresses the other way round in its header, yet the
        // origin must name ours as local and the gateway as peer in both directions.
        EXPECT_EQ(seen[0].info.origin.localMac, LocalMac);
        EXPECT_EQ(seen[0].info.origin.peerMac, GatewayMac);
        EXPECT_EQ(seen[0].info.origin.vlanTag, c.frame.vlanTag);
    }
    // Must hold before the loop, which indexes both lists with one counter.
    ASSERT_EQ(sent.size(), c.sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].toAdapter, c.sent[i].toAdapter) << i;
        EXPECT_EQ(sent[i].adapter, c.sent[i].adapter) << i;
        EXPECT_EQ(sent[i].flags, c.sent[i].flags) << i;
        EXPECT_EQ(sent[i].vlanTag, c.sent[i].vlanTag) << i;
        EXPECT_EQ(sent[i].bytes, c.sent[i].bytes) << i;
    }
}

// The runt has 19 bytes of 0x45: the first reads as IPv4 with a 20-byte header, one byte more than
// is there, so it must go on untouched. Cases with a protocol switched off use Consume, so the
// frame arrives only if no handler was asked. When the total length claims more than the frame
// carries, the handler gets the 32 bytes that are there and the frame goes on unaltered.
INSTANTIATE_TEST_SUITE_P(Table, FrameEngineDispatchTest,
    testing::Values(
        DispatchCase{"NotIpv4OutgoingGoesToTheAdapter", frameOf(frameBytes(Bytes(40, 1), true, 0x86DD), true), true,
            true, Verdict::PassOn, 0, 0, {sentAs(frameBytes(Bytes(40, 1), true, 0x86DD), true)}},
        DispatchCase{"NotIpv4IncomingGoesToTheStack", frameOf(frameBytes(Bytes(40, 1), false, ArpType), false), true,
            true, Verdict::PassOn, 0, 0, {sentAs(frameBytes(Bytes(40, 1), false, ArpType), false)}},
        DispatchCase{"RuntGoesOnUnchanged", frameOf(frameBytes(Bytes(19, 0x45), true), true), true, true,
            Verdict::PassOn, 0, 0, {sentAs(frameBytes(Bytes(19, 0x45), true), true)}},
        DispatchCase{"UdpToItsHandler", frameOf(frameBytes(gameUdp(), true), true), true, false, Verdict::Consume, 'u',
            32, {}},
        DispatchCase{"PaddingIsCutOff", padded(frameBytes(gameUdp(2), true), 60), true, false, Verdict::PassOn, 'u', 30,
            {sentAs(frameBytes(gameUdp(2), true), true)}},
        DispatchCase{"UdpWithoutUdpRangesGoesOn", frameOf(frameBytes(gameUdp(), true), true), false, true,
            Verdict::Consume, 0, 0, {sentAs(frameBytes(gameUdp(), true), true)}},
        DispatchCase{"TcpToItsHandler", frameOf(frameBytes(gameTcp(), true), true), true, true, Verdict::Consume, 't',
            40, {}},
        DispatchCase{"TcpWithTcpOffGoesOn", frameOf(frameBytes(gameTcp(), true), true), true, false, Verdict::Consume,
            0, 0, {sentAs(frameBytes(gameTcp(), true), true)}},
        DispatchCase{"ATagIsKeptOnTheWayOn", frameOf(frameBytes(gameUdp(), true), true, 0x64), true, false,
            Verdict::PassOn, 'u', 32, {sentAs(frameBytes(gameUdp(), true), true, 0x64)}},
        DispatchCase{"AnIncomingPacketGoesBackToTheStack", frameOf(frameBytes(gameUdp(), false), false), true, false,
            Verdict::PassOn, 'u', 32, {sentAs(frameBytes(gameUdp(), false), false)}},
        DispatchCase{"ATotalLengthPastTheFrameGoesOnAsCarried", frameOf(overlong(), true), true, false, Verdict::PassOn,
            'u', 32, {sentAs(overlong(), true)}}),
    [](const testing::TestParamInfo<DispatchCase>& row) { return row.param.name; });

// ---- frames built for sending ---------------------------------------------------

CaptureOrigin originOn(std::uint64_t adapter, std::uint32_t tag)
{
    // The same two addresses that etherHeader() uses, so a built frame can be compared with
    // frameBytes() byte for byte.
    CaptureOrigin origin;
    origin.adapterHandle = adapter;
    origin.localMac = LocalMac;
    origin.peerMac = GatewayMac;
    origin.vlanTag = tag;
    return origin;
}

TEST_F(FrameEngineTest, AFrameGoesOutToThePeerOrUpFromIt)
{
    // The engine is not started here: building and sending a frame needs no running capture, just
    // an origin.
    makeEngine({});
    const Bytes packet = gameUdp();
    ASSERT_EQ(m_engine->ndisSendFrame(packet, originOn(7, 0x64), true), 0);
    ASSERT_EQ(m_engine->ndisSendFrame(packet, originOn(8, 0), false), 0);
    // Adapter handle 0 names no adapter. The count of two sends below shows that nothing went out
    // for it.
    EXPECT_EQ(m_engine->ndisSendFrame(packet, originOn(0, 0), true), ENODEV);

    const std::vector<FrameLayerLog::Sent> sent = m_log->sends();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].toAdapter);
    EXPECT_EQ(sent[0].adapter, 7u);
    EXPECT_EQ(sent[0].flags, FrameLayer::Outgoing);
    EXPECT_EQ(sent[0].vlanTag, 0x64u);
    EXPECT_EQ(sent[0].bytes, frameBytes(packet, true)) << "to the gateway, from us";
    EXPECT_FALSE(sent[1].toAdapter);
    EXPECT_EQ(sent[1].adapter, 8u);
    EXPECT_EQ(sent[1].flags, FrameLayer::Incoming);
    EXPECT_EQ(sent[1].bytes, frameBytes(packet, false)) << "to us, from the gateway";
}

// A server's answer larger than a frame reaches the stack as fragments that
// put the datagram back together.
TEST_F(FrameEngineTest, APacketLargerThanAFrameGoesAsFragments)
{
    makeEngine({});
    // 20 + 8 + 2972 makes a packet of 3000 bytes. Its 2980 bytes after the IP header are cut into
    // 1480, 1480 and 20, since 1500 bytes less a 20-byte header leave 1480 for each full piece.
    Bytes packet = GameDatagrams::udpPacket("198.18.0.9", 27015, "192.168.1.10", 50000, Bytes(2972, 0));
    // The pattern repeats after 256 bytes, and 1480 is not a multiple of that, so a swapped or
    // shifted piece would not match. It starts at 28, past both headers.
    for (std::size_t i = 28; i < packet.size(); ++i)
        packet[i] = static_cast<unsigned char>(i * 7);
    // Bytes 4 and 5 are the identification, by which the receiver knows which fragments belong
    // together.
    packet[4] = 0x12;
    packet[5] = 0x34;
    // Payload and identification were changed after the packet was built, so its checksums have to
    // be made anew.
    sluicer::recalcChecksums(packet.data(), packet.size());
    ASSERT_EQ(m_engine->ndisSendFrame(packet, originOn(7, 5), false), 0);

    const std::vector<FrameLayerLog::Sent> sent = m_log->sends();
    ASSERT_EQ(sent.size(), 3u);
    Bytes payload;
    // Fragment offsets count in units of 8 bytes: 1480 / 8 = 185 and 2960 / 8 = 370.
    const std::uint16_t offsets[] = {0, 185, 370};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const Bytes& frame = sent[i].bytes;
        ASSERT_LE(frame.size(), FrameLayer::MaxFrameBytes);
        EXPECT_EQ(sent[i].vlanTag, 5u);
        EXPECT_FALSE(sent[i].toAdapter);
        const Bytes ip(frame.begin() + 14, frame.end());
        EXPECT_EQ(load16(ip, 2), ip.size());
        EXPECT_EQ(load16(ip, 4), 0x1234) << "one identification for every piece";
        // One 16-bit field holds both: 0x2000 says more fragments follow, and the low 13 bits are
        // the offset.
        const std::uint16_t flags = load16(ip, 6);
        EXPECT_EQ(flags & 0x1FFF, offsets[i]);
        EXPECT_EQ((flags & 0x2000) != 0, i + 1 < sent.size()) << "more fragments but on the last";
        // Summed together with its own checksum, a correct header gives 0xFFFF.
        EXPECT_EQ(sluicer::onesComplementSum(ip.data(), 20, 0), 0xFFFF) << "a header checksum each";
        payload.insert(payload.end(), ip.begin() + 20, ip.end());
    }
    // The pieces joined give all that followed the original IP header, the UDP header included,
    // which is in the first piece alone.
    EXPECT_EQ(payload, Bytes(packet.begin() + 20, packet.end()));
}

TEST_F(FrameEngineTest, APacketThatMayNotBeCutIsNotSent)
{
    makeEngine({});
    // 0x4000 is the don't-fragment bit, and 2028 bytes do not fit one frame. The caller gets an
    // error and no part of the packet is sent.
    Bytes packet = GameDatagrams::udpPacket("198.18.0.9", 27015, "192.168.1.10", 50000, Bytes(2000, 0), 0x4000);
    EXPECT_EQ(m_engine->ndisSendFrame(packet, originOn(7, 0), false), EMSGSIZE);
    EXPECT_TRUE(m_log->sends().empty());
}

// ---- the stop, the reader's failures and the injection device -------------------

TEST_F(FrameEngineTest, TheStopPutsEveryAdapterBackThenResetsTheTable)
{
    FrameLayerLog::Script script;
    script.adapters = {ethernet(7), ethernet(8)};
    makeEngine(script);
    CaptureEngine::Opened opened = m_engine->start(capture({{27015, 27030}}, {{443, 443}}));
    ASSERT_TRUE(opened.handle);
    // Marks where the start's calls end, so just those of the stop are compared.
    const std::size_t started = m_log->calls().size();

    opened.handle->close();

    const std::vector<std::string> calls = m_log->calls();
    const std::vector<std::string> stop(calls.begin() + static_cast<std::ptrdiff_t>(started), calls.end());
    // One adapter is finished before the next is begun: mode off, event closed, then flushed. The
    // injection device's event follows, and the table is reset last, when no adapter is filtering
    // any more.
    EXPECT_EQ(stop, (std::vector<std::string>{"mode 7 0", "close-event 7", "flush 7", "mode 8 0", "close-event 8",
                        "flush 8", "close-event inj", "reset"}));
}

TEST_F(FrameEngineTest, TheCapturesReceiveEndsWithTheEnginesStop)
{
    FrameLayerLog::Script script;
    script.adapters = {ethernet(7)};
    makeEngine(script);
    // Starts with a count of zero, so it is not readable until the test writes to it.
    platform::UniqueFd stopEvent(::eventfd(0, EFD_CLOEXEC));
    m_engine->stopWhenReadable(stopEvent.get());
    CaptureEngine::Opened opened = m_engine->start(capture({{27015, 27030}}, {}));
    ASSERT_TRUE(opened.handle);
    // Receiving blocks, so it runs on a thread of its own. It uses the handle by reference, which
    // has to stay open until the call returns.
    auto received = std::async(std::launch::async, [&] {
        Bytes buffer(64);
        std::size_t length = 0;
        CaptureInfo info;
        return opened.handle->receive(buffer, length, info);
    });
    // Still waiting after 50 ms shows that the later return comes from the stop event and not from
    // an empty capture.
    EXPECT_EQ(received.wait_for(50ms), std::future_status::timeout);
    ::eventfd_write(stopEvent.get(), 1);
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(received.get(), CaptureHandle::Received::Closed);
}

// A broken adapter is let go (its frames flow again, unfiltered); the others
// are still read, and the run goes on.
TEST_F(FrameEngineTest, AnAdapterThatCannotBeReadIsLetGo)
{
    FrameLayerLog::Script script;
    script.adapters = {ethernet(7), ethernet(8)};
    script.failingReads = {7};
    makeEngine(script);
    CaptureEngine::Opened opened = m_engine->start(capture({{27015, 27030}}, {}));
    ASSERT_TRUE(opened.handle);
    // The held frame is what makes the reader try adapter 7, and that read fails.
    m_log->hold(7, frameOf(arp(), true));
    ASSERT_TRUE(m_log->awaitCall("close-event 7"));

    // TCP is not captured here, so the segment simply goes on, which shows that adapter 8 is still
    // read.
    const std::vector<FrameLayerLog::Sent> sent = dispatch(8, frameOf(frameBytes(gameTcp(), true), true));
    EXPECT_EQ(sent.size(), 1u);
    // Taken after the round on adapter 8, so a second read of adapter 7 would have had time to
    // show.
    const std::vector<std::string> calls = m_log->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "read-failed 7"), 1) << "never read again";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "mode 7 0"), calls.end());
    EXPECT_FALSE(m_stopRequested.load());
}

// Every thread of this process but the calling one gets `signal` (the
// engine's reader is the only other one).
void signalTheOtherThreads(int signal)
{
    // The thread's id, not the process's: the directory below has one entry for each thread.
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    DIR* tasks = ::opendir("/proc/self/task");
    ASSERT_NE(tasks, nullptr);
    while (const dirent* entry = ::readdir(tasks)) {
        // "." and ".." give 0 here and are skipped by the test below.
        const pid_t task = static_cast<pid_t>(std::atoi(entry->d_name));
        if (task > 0 && task != self)
            ::syscall(SYS_tgkill, ::getpid(), task, signal);
    }
    ::closedir(tasks);
}

// A signal that interrupts the reader's wait is waited out; a wait that fails
// otherwise (here: more descriptors than the process may hold) leaves the
// adapters with nobody to read them, so it asks for the run's stop.
TEST_F(FrameEngineTest, AnInterruptedWaitIsWaitedAgainAndAFailedOneStopsTheRun)
{
    FrameLayerLog::Script script;
    script.adapters = {ethernet(7)};
    makeEngine(script);
    CaptureEngine::Opened opened = m_engine->start(capture({{27015, 27030}}, {}));
    ASSERT_TRUE(opened.handle);

    struct sigaction ignore {};
    // An empty handler and not SIG_IGN: an ignored signal would not interrupt the wait, and the
    // default action of SIGUSR1 would end the process.
    ignore.sa_handler = [](int) {};
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &before), 0);
    // Repeated over some 40 ms, so that signals reach the reader while it is waiting.
    for (int i = 0; i < 20; ++i) {
        signalTheOtherThreads(SIGUSR1);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(dispatch(7, frameOf(frameBytes(gameTcp(), true), true)).size(), 1u) << "still reading";
    EXPECT_FALSE(m_stopRequested.load());
    ::sigaction(SIGUSR1, &before, nullptr);

    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit lowered = limit;
    // Lowers just the soft limit, which can be raised again without privilege. Descriptors that
    // are already open stay usable.
    lowered.rlim_cur = 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // The wait in progress began under the old limit. This frame wakes the reader, so that it has
    // to begin a new one under the lowered limit.
    m_log->hold(7, frameOf(arp(), true));
    for (int tries = 0; tries < 400 && !m_stopRequested.load(); ++tries)
        std::this_thread::sleep_for(5ms);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_TRUE(m_stopRequested.load());

    opened.handle->close();
    const std::vector<std::string> calls = m_log->calls();
    EXPECT_EQ(calls.back(), "reset") << "the stop still runs in order";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "mode 7 0"), calls.end());
}

// What leaves the stack through the injection device: the forwarder's answers
// go to the TCP handler as outgoing, anything else is dropped, and nothing
// from there is ever sent on.
TEST_F(FrameEngineTest, TheInjectionDeviceGivesOnlyTheForwardersAnswers)
{
    FrameLayerLog::Script script;
    script.adapters = {ethernet(7)};
    makeEngine(script);
    CaptureEngine::Opened opened = m_engine->start(capture({{27015, 27030}}, {{443, 443}}));
    ASSERT_TRUE(opened.handle);

    // The first two would reach a handler if they came from an adapter, as their ports are
    // captured. Here only the source port of the third, the forwarder's, lets it through. It is
    // held last, so the others were there before it.
    m_log->hold(FrameLayer::InjectionDevice, frameOf(frameBytes(gameUdp(), true), true));
    m_log->hold(FrameLayer::InjectionDevice, frameOf(frameBytes(gameTcp(), true), true));
    m_log->hold(FrameLayer::InjectionDevice, frameOf(frameBytes(gameTcp(ForwarderPort), true), true));
    for (int tries = 0; tries < 400 && handled().empty(); ++tries)
        std::this_thread::sleep_for(5ms);
    // The frame dispatched is itself an ARP frame, so dispatch() may return
    // once it went on, before its marker: wait for both.
    dispatch(7, frameOf(arp(), false));
    const std::vector<FrameLayerLog::Sent> sent = m_log->awaitSends(2);

    const std::vector<Handled> seen = handled();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].protocol, 't');
    // The packet starts at the IP header, so offset 20 is the TCP source port.
    EXPECT_EQ(load16(seen[0].packet, 20), ForwarderPort);
    EXPECT_TRUE(seen[0].info.outbound);
    // The verdict is PassOn in this test, so even a passed-on answer must not lead to a send on
    // the injection device.
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(),
        [](const FrameLayerLog::Sent& s) { return s.adapter == FrameLayer::InjectionDevice; }));
    EXPECT_EQ(sent.size(), 2u) << "only the two markers went on";
}

} // namespace
