#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

class StreamKey;

// The small cryptographic steps of the relay stream: byte order, nonces,
// HMAC-SHA256 and AES-256-GCM over caller buffers. Nothing here allocates on
// the GCM path. Failures are results; no function throws.

// One piece of an HMAC message; pieces of length 0 are skipped.
struct BytePiece {
    const void* data = nullptr;
    std::size_t length = 0;
};

// Writes the value big-endian into 4 bytes.
void putBE32(void* out, std::uint32_t value);

// The 12-byte GCM nonce: the prefix big-endian, then the counter big-endian.
void streamNonce(std::uint32_t prefix, std::uint64_t counter, void* out);

// HMAC-SHA256 under the key over the pieces in order, as one message, into
// 32 bytes. False when OpenSSL fails; the output is then wiped.
bool hmacSha256(const void* key, std::size_t keyLength, std::initializer_list<BytePiece> pieces, void* out);

// AES-256-GCM encryption: `length` bytes of ciphertext at `out`, the 16-byte
// tag right behind them. False for an empty holder or any OpenSSL failure.
// Output and input must not overlap unless they are the same buffer.
bool gcmSeal(StreamKey& key, const void* nonce, const void* aad, std::size_t aadLength, const void* plaintext,
    std::size_t length, void* out);

// AES-256-GCM decryption of `length` - 16 bytes, checking the tag that
// follows them; true only when the tag verifies. A length of 16 checks the tag
// alone (`out` may then be null). False below 16 bytes or for an empty holder;
// after a failed tag the output holds no decrypted bytes.
bool gcmOpen(StreamKey& key, const void* nonce, const void* aad, std::size_t aadLength, const void* sealed,
    std::size_t length, void* out);
