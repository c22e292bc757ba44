// The tunnel's per-packet costs beside OpenSSL's own AES-256-GCM on the same
// sizes, and the statistics thread's once-a-second work.
#include "report/StatLine.h"
#include "report/TopServer.h"
#include "tunnel/PacketSealer.h"
#include "tunnel/ReplayWindow.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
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

void openAnswer(benchmark::State& state)
{
    const auto payload = static_cast<std::size_t>(state.range(0));
    PacketSealer sealer;
    keyed(sealer);
    std::vector<unsigned char> plaintext(payload + 6, 0x33);
    std::vector<unsigned char> packet(payload + 6 + 36);
    sealer.seal(RelayWire::FromRelay, RelayWire::KindRelayData, Session, 42, plaintext.data(), plaintext.size(),
        packet.data());
    std::vector<unsigned char> out(packet.size());
    RelayWire::Header header;
    for (auto _ : state) {
        std::size_t length = 0;
        benchmark::DoNotOptimize(sealer.open(packet.data(), packet.size(), header, out.data(), length));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload));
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
BENCHMARK(openSslGcm)->Arg(64)->Arg(200)->Arg(1400);
BENCHMARK(replayCheck);
BENCHMARK(pickTopServerOf)->Arg(8)->Arg(256);
BENCHMARK(formatStat);
BENCHMARK_MAIN();
