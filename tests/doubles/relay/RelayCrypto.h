#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The stand-in relay's own AES-256-GCM and HMAC, written from the packet
// layouts alone and sharing no code with sluicer, so that a fault in one
// cannot hide the same fault in the other.
namespace RelayCrypto {

using Bytes = std::vector<unsigned char>;

Bytes randomBytes(std::size_t count);
Bytes hmacSha256(const Bytes& key, const Bytes& message);

// Ciphertext followed by the 16-byte tag.
Bytes gcmSeal(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& plaintext);
// nullopt when the tag does not verify.
std::optional<Bytes> gcmOpen(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& sealed);

} // namespace RelayCrypto
