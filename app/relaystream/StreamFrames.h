#pragma once

#include <cstddef>
#include <cstdint>

class StreamKey;

// Frames of the relay stream after the handshake: a 2-byte big-endian length
// L (1..16385), L bytes of AES-256-GCM ciphertext, a 16-byte tag. The length
// bytes are the additional data; the nonce is four zero bytes and the frame
// counter of that direction. The caller keeps one counter per direction,
// passes the current value and adds one only after a successful call, so a
// lost, repeated or reordered frame fails its tag. Both functions work in the
// caller's buffers and allocate nothing.

// L + 18 for a well-formed length, else 0: enough to tell from two bytes how
// much to wait for, or that the stream is broken.
std::size_t frameLength(const void* header);

// Seals `length` plaintext bytes (type byte first) into `out`, which holds
// length + 18 bytes and must not overlap the plaintext. Returns length + 18,
// or 0 for a length outside 1..16385, an empty holder or a failed encryption.
std::size_t sealFrame(StreamKey& proxyToRelay, std::uint64_t counter, const void* plaintext, std::size_t length,
    void* out);

// Opens one whole frame of `length` bytes into `plaintext` (room for 16385).
// True, with L in `plaintextLength`, only when the length field is 1..16385,
// the frame is exactly L + 18 bytes and the tag verifies under `counter`.
// The frame type is the caller's to judge.
bool openFrame(StreamKey& relayToProxy, std::uint64_t counter, const void* frame, std::size_t length,
    void* plaintext, std::size_t& plaintextLength);
