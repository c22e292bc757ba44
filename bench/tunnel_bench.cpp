// The tunnel's per-packet costs beside OpenSSL's own AES-256-GCM on the same
// sizes, and the statistics thread's once-a-second work.
#include "report/StatLine.h"
#include "report/TopServer.h"
#include "tunnel/PacketSealer.h"
#include "tunnel/ReplayWindow.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace sluicer;

namespace {

constexpr std::array<unsigned char, 32> Key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const RelayWire::SessionId Session = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr std::size_t Headroom = 26;

void keyed(PacketSealer& sealer)
{
    sealer.importKey(std::span<const unsigned char, 32>(Key));
}

// The game payload plus the 6-byte destination, sealed in place for the exit relay.
void sealExit(benchmark::State& state)
{
    const auto payload = static_cast<std::size_t>(state.range(0));
    PacketSealer sealer;
    keyed(sealer);
    std::vector<unsigned char> buffer(Headroom + payload + 64, 0x5A);
    std::uint64_t sequence = 1;
    for (auto _ : state) {
        unsigned char* packet = buffer.data() + Headroom;
        benchmark::DoNotOptimize(sealer.seal(RelayWire::ToRelay, RelayWire::KindData, Session, sequence++, packet + 20,
            payload + 6, packet));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload));
}

// The exit packet, then its copy wrapped and sealed again for one entry relay.
void sealWrapped(benchmark::State& state)
{
    const auto payload = static_cast<std::size_t>(state.range(0));
    PacketSealer exitSealer;
    PacketSealer entrySealer;
    keyed(exitSealer);
    keyed(entrySealer);
    std::vector<unsigned char> exitBuffer(Headroom + payload + 64, 0x5A);
    std::vector<unsigned char> wrapped(Headroom + payload + 128, 0);
    std::uint64_t sequence = 1;
    for (auto _ : state) {
        unsigned char* packet = exitBuffer.data() + Headroom;
        const std::size_t exitLength = exitSealer.seal(RelayWire::ToRelay, RelayWire::KindData, Session, sequence,
            packet + 20, payload + 6, packet);
        std::memcpy(wrapped.data() + Headroom, packet, exitLength);
        benchmark::DoNotOptimize(entrySealer.seal(RelayWire::ToRelay, RelayWire::KindData, Session, sequence++,
            wrapped.data() + 20, exitLength + 6, wrapped.data()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload));
}

// A keyed sealer, one answer of `payload` bytes (plus its 6-byte source) as
// the relay sends it, and room to open it.
class AnswerOpener {
public:
    explicit AnswerOpener(std::size_t payload)
        : m_sealed(payload + 6 + 36)
        , m_out(m_sealed.size())
    {
        keyed(m_sealer);
        const std::vector<unsigned char> plaintext(payload + 6, 0x33);
        m_sealer.seal(RelayWire::FromRelay, RelayWire::KindRelayData, Session, 42, plaintext.data(),
            plaintext.size(), m_sealed.data());
    }

    const std::vector<unsigned char>& sealed() const { return m_sealed; }

    bool open(const std::vector<unsigned char>& packet)
    {
        std::size_t length = 0;
        return m_sealer.open(packet.data(), packet.size(), m_header, m_out.data(), length);
    }

private:
    PacketSealer m_sealer;
    std::vector<unsigned char> m_sealed;
    std::vector<unsigned char> m_out;
    RelayWire::Header m_header;
};

void openAnswer(benchmark::State& state)
{
    const auto payload = static_cast<std::size_t>(state.range(0));
    AnswerOpener opener(payload);
    for (auto _ : state)
        benchmark::DoNotOptimize(opener.open(opener.sealed()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload));
}

// What 7.8 ms between two datagrams leaves of OpenSSL's state and code in the
// caches: other threads walk more memory than the last-level cache holds (32 MB
// here) and run their own code, so the next seal finds neither its context nor
// the provider's instructions. Run outside the timed part of an iteration.
class CacheEvictor {
public:
    void evict()
    {
        for (std::size_t i = 0; i < m_walk.size(); i += 64)
            m_walk[i] = static_cast<unsigned char>(m_walk[i] + 1);
        runUnrelatedCode();
    }

private:
    static constexpr std::size_t WalkSize = 64 * 1024 * 1024;

    // Unrelated instructions for the instruction cache and branch predictors:
    // allocation, formatting, string compares and a tree, as a GUI or a
    // statistics thread would run.
    void runUnrelatedCode()
    {
        std::map<std::string, double> table;
        char text[64];
        for (int i = 0; i < 200; ++i) {
            std::snprintf(text, sizeof text, "flow-%d:%.3f", i * 7919 % 1000, i * 0.37);
            table[text] += i;
        }
        benchmark::DoNotOptimize(table.size());
    }

    std::vector<unsigned char> m_walk = std::vector<unsigned char>(WalkSize, 1);
};

// One cold call per iteration, timed alone: the eviction and the rewrite of the
// packet, which the capture or the receive call leaves hot in the real path,
// stay outside the clock. Beside the mean, which follows the few iterations an
// interrupt or a page fault lands in, the median and the 90th percentile of the
// single calls.
template<typename Prepare, typename Call>
void timeCold(benchmark::State& state, Prepare prepare, Call call)
{
    CacheEvictor evictor;
    std::vector<double> seconds;
    seconds.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        evictor.evict();
        prepare();
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto end = std::chrono::steady_clock::now();
        seconds.push_back(std::chrono::duration<double>(end - start).count());
        state.SetIterationTime(seconds.back());
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_us"] = seconds[seconds.size() / 2] * 1e6;
    state.counters["p90_us"] = seconds[seconds.size() * 9 / 10] * 1e6;
}

// sealExit as the capture thread meets it at 128 datagrams a second.
void sealExitCold(benchmark::State& state)
{
    const auto payload = static_cast<std::size_t>(state.range(0));
    PacketSealer sealer;
    keyed(sealer);
    std::vector<unsigned char> buffer(Headroom + payload + 64, 0x5A);
    unsigned char* packet = buffer.data() + Headroom;
    std::uint64_t sequence = 1;
    timeCold(
        state, [&] { std::memset(packet + 20, 0x5A, payload + 6); },
        [&] {
            benchmark::DoNotOptimize(sealer.seal(RelayWire::ToRelay, RelayWire::KindData, Session, sequence++,
                packet + 20, payload + 6, packet));
        });
}

// openAnswer as the relay receive thread meets it between sparse answers.
void openAnswerCold(benchmark::State& state)
{
    AnswerOpener opener(static_cast<std::size_t>(state.range(0)));
    std::vector<unsigned char> received(opener.sealed().size());
    timeCold(
        state, [&] { std::copy(opener.sealed().begin(), opener.sealed().end(), received.begin()); },
        [&] { benchmark::DoNotOptimize(opener.open(received)); });
}

// OpenSSL alone on the same work (pre-keyed context, 12-byte nonce, 20 bytes of
// associated data, payload + 6): the yardstick of the 1.5x budget.
void openSslGcm(benchmark::State& state)
{
    const auto payload = static_cast<std::size_t>(state.range(0));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(ctx, EVP_aes_256_gcm(), Key.data(), nullptr, nullptr);
    std::vector<unsigned char> in(payload + 6, 0x5A);
    std::vector<unsigned char> out(payload + 64);
    std::array<unsigned char, 20> aad{};
    std::array<unsigned char, 12> nonce{};
    std::uint64_t sequence = 1;
    for (auto _ : state) {
        std::memcpy(nonce.data() + 4, &sequence, 8);
        ++sequence;
        int length = 0;
        EVP_EncryptInit_ex2(ctx, nullptr, nullptr, nonce.data(), nullptr);
        EVP_EncryptUpdate(ctx, nullptr, &length, aad.data(), static_cast<int>(aad.size()));
        EVP_EncryptUpdate(ctx, out.data(), &length, in.data(), static_cast<int>(in.size()));
        EVP_EncryptFinal_ex(ctx, out.data() + in.size(), &length);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, out.data() + in.size());
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload));
}

// Mostly in order, one in eight late: what an answer stream over three paths looks like.
void replayCheck(benchmark::State& state)
{
    ReplayWindow window;
    std::uint64_t sequence = 1;
    for (auto _ : state) {
        const std::uint64_t s = (sequence % 8 == 0 && sequence > 20) ? sequence - 17 : sequence;
        if (window.check(s))
            window.update(s);
        ++sequence;
    }
}

void pickTopServerOf(benchmark::State& state)
{
    std::vector<ServerTraffic> flows;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(state.range(0)); ++i)
        flows.push_back({0x0A000000U + (i % 40), static_cast<std::uint16_t>(27015 + i % 3), 50 + i, i % 17 == 0});
    for (auto _ : state)
        benchmark::DoNotOptimize(pickTopServer(flows));
}

void formatStat(benchmark::State& state)
{
    StatFields fields;
    fields.packets = 123456789;
    fields.bytes = 98765432100;
    fields.paths = "12/3,3/12,0/15";
    fields.server = "198.51.100.7:27015";
    fields.rtt = 23;
    for (auto _ : state) {
        ++fields.tick;
        benchmark::DoNotOptimize(formatStatLine(fields));
    }
}

} // namespace

BENCHMARK(sealExit)->Arg(64)->Arg(200)->Arg(1400);
BENCHMARK(sealWrapped)->Arg(64)->Arg(200)->Arg(1400);
BENCHMARK(openAnswer)->Arg(64)->Arg(200)->Arg(1400);
// A fixed count: each iteration spends milliseconds evicting outside the clock.
BENCHMARK(sealExitCold)->Arg(64)->Arg(200)->Arg(1400)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(openAnswerCold)->Arg(64)->Arg(200)->Arg(1400)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(openSslGcm)->Arg(64)->Arg(200)->Arg(1400);
BENCHMARK(replayCheck);
BENCHMARK(pickTopServerOf)->Arg(8)->Arg(256);
BENCHMARK(formatStat);
BENCHMARK_MAIN();
