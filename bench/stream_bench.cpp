// The relay stream's per-frame costs: sealFrame and openFrame at 64, 1400 and
// 16385 plaintext bytes (a small game message, a full Ethernet payload, the
// largest frame), beside OpenSSL's own AES-256-GCM doing the same work on a
// pre-keyed context, the floor that the frame functions add their locking,
// length checks and nonce building to.
#include "relaystream/StreamFrames.h"
#include "relaystream/StreamKey.h"
#include "relaystream/StreamProtocol.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <vector>

namespace {

using StreamProtocol::FrameOverhead;
using StreamProtocol::MaxFramePlaintext;

constexpr std::array<unsigned char, 32> Key = {
    0x47, 0x46, 0xa4, 0x51, 0x6d, 0x59, 0x13, 0x55, 0x3e, 0xdb, 0x0b, 0xe6, 0xf0, 0x6a, 0x7c, 0xc9,
    0x66, 0x15, 0xe8, 0xcf, 0x7a, 0x3f, 0x62, 0x5c, 0x3e, 0xcf, 0xb7, 0x9a, 0x95, 0xab, 0xdf, 0x7f,
};

void counted(benchmark::State& state, std::size_t length)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(length));
}

// One frame of `length` plaintext bytes sealed under counter 7, what both
// open benchmarks open again and again.
constexpr std::uint64_t OpenedCounter = 7;

std::vector<unsigned char> sealedFrame(std::size_t length)
{
    StreamKey key;
    key.setKey(Key.data());
    const std::vector<unsigned char> plaintext(length, 0x5a);
    std::vector<unsigned char> frame(length + FrameOverhead);
    sealFrame(key, OpenedCounter, plaintext.data(), length, frame.data());
    return frame;
}

void sealFrames(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    StreamKey key;
    key.setKey(Key.data());
    std::vector<unsigned char> plaintext(length, 0x5a);
    std::vector<unsigned char> frame(length + FrameOverhead);
    std::uint64_t counter = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sealFrame(key, counter++, plaintext.data(), length, frame.data()));
        benchmark::ClobberMemory();
    }
    counted(state, length);
}

void openFrames(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    StreamKey key;
    key.setKey(Key.data());
    // The same frame opened again and again under its own counter: the cost
    // of a successful open without a fresh seal per iteration.
    const std::vector<unsigned char> frame = sealedFrame(length);
    std::vector<unsigned char> opened(MaxFramePlaintext);
    std::size_t openedLength = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            openFrame(key, OpenedCounter, frame.data(), frame.size(), opened.data(), openedLength));
        benchmark::ClobberMemory();
    }
    counted(state, length);
}

// OpenSSL alone: pre-keyed context, 12-byte nonce, the 2 length bytes as
// additional data, the tag fetched.
void openSslSeal(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex2(ctx, EVP_aes_256_gcm(), Key.data(), nullptr, nullptr);
    std::vector<unsigned char> in(length, 0x5a);
    std::vector<unsigned char> out(length + FrameOverhead);
    std::array<unsigned char, 12> nonce{};
    const unsigned char aad[2] = {static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    std::uint64_t counter = 0;
    for (auto _ : state) {
        nonce[11] = static_cast<unsigned char>(counter++);
        int written = 0;
        EVP_EncryptInit_ex2(ctx, nullptr, nullptr, nonce.data(), nullptr);
        EVP_EncryptUpdate(ctx, nullptr, &written, aad, 2);
        EVP_EncryptUpdate(ctx, out.data() + 2, &written, in.data(), static_cast<int>(length));
        EVP_EncryptFinal_ex(ctx, out.data() + 2 + length, &written);
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, out.data() + 2 + length);
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    counted(state, length);
}

void openSslOpen(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    // Not const: OpenSSL takes the tag through a non-const pointer.
    std::vector<unsigned char> frame = sealedFrame(length);
    std::array<unsigned char, 12> nonce{};
    nonce[11] = static_cast<unsigned char>(OpenedCounter);

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex2(ctx, EVP_aes_256_gcm(), Key.data(), nullptr, nullptr);
    std::vector<unsigned char> out(length);
    for (auto _ : state) {
        int written = 0;
        EVP_DecryptInit_ex2(ctx, nullptr, nullptr, nonce.data(), nullptr);
        EVP_DecryptUpdate(ctx, nullptr, &written, frame.data(), 2);
        EVP_DecryptUpdate(ctx, out.data(), &written, frame.data() + 2, static_cast<int>(length));
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, frame.data() + 2 + length);
        benchmark::DoNotOptimize(EVP_DecryptFinal_ex(ctx, out.data() + written, &written));
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    counted(state, length);
}

} // namespace

BENCHMARK(sealFrames)->Arg(64)->Arg(1400)->Arg(16385);
BENCHMARK(openSslSeal)->Arg(64)->Arg(1400)->Arg(16385);
BENCHMARK(openFrames)->Arg(64)->Arg(1400)->Arg(16385);
BENCHMARK(openSslOpen)->Arg(64)->Arg(1400)->Arg(16385);
BENCHMARK_MAIN();
