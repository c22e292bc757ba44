#pragma once

#include "tunnel/RelayWire.h"

#include <cstddef>
#include <cstdint>
#include <span>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace sluicer {

// The AES-256-GCM key of one relay path. The key schedule is made once per
// session (importKey) in two contexts, one per direction, so a packet costs a
// nonce and one pass, never an allocation. Seal and open work in place: the
// plaintext may already sit where the ciphertext goes (output + 20 when
// sealing, packet + 20 when opening).
//
// Not safe for concurrent use: its owner serialises every call (a relay path
// under its path lock), so a packet takes one lock, not two nested ones.
class PacketSealer {
public:
    static constexpr std::size_t KeySize = 32;

    PacketSealer();
    ~PacketSealer();
    PacketSealer(const PacketSealer&) = delete;
    PacketSealer& operator=(const PacketSealer&) = delete;

    // Replaces the key. false when the cipher is unavailable or refuses the key.
    bool importKey(std::span<const unsigned char, KeySize> key);
    void destroyKey();
    bool hasKey() const;

    // A whole packet into `output` (room for length + 36 bytes); its length,
    // or 0 for a type that is neither 0x04 nor 0x84, no key, or a failure.
    std::size_t seal(std::uint8_t type, std::uint8_t kind, const RelayWire::SessionId& sessionId,
        std::uint64_t sequence, const unsigned char* plaintext, std::size_t length, unsigned char* output);

    // The 92-byte hello: header and ticket in clear, authenticated by the tag
    // of an empty plaintext. 0 on failure.
    std::size_t sealHello(const RelayWire::SessionId& sessionId, std::uint64_t sequence,
        std::span<const unsigned char, RelayWire::TicketSize> ticket, unsigned char* output);

    // Authenticates and decrypts; the plaintext (length - 36 bytes) goes to
    // `plaintext`. false for 35 bytes or fewer, a bad header or type, no key
    // or a tag that does not verify.
    bool open(const unsigned char* packet, std::size_t length, RelayWire::Header& header, unsigned char* plaintext,
        std::size_t& plaintextLength);

private:
    bool encrypt(const RelayWire::Nonce& nonce, const unsigned char* aad, std::size_t aadLength,
        const unsigned char* plaintext, std::size_t length, unsigned char* output);
    bool decrypt(const RelayWire::Nonce& nonce, const unsigned char* aad, std::size_t aadLength,
        const unsigned char* input, std::size_t length, unsigned char* output);

    EVP_CIPHER_CTX* m_sealContext = nullptr;
    EVP_CIPHER_CTX* m_openContext = nullptr;
    bool m_hasKey = false;
};

} // namespace sluicer
