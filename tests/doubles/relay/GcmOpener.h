#pragma once

#include "RelayCrypto.h"

#include <cstddef>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// AES-256-GCM opening of many packets under one key: the cipher context and
// its key schedule are made once, and each packet sets only its nonce. A
// benchmark floods the stand-in relay with datagrams; made afresh for each,
// the context cost more than everything else the relay does with one.
class GcmOpener {
public:
    static constexpr std::size_t NonceBytes = 12;
    static constexpr std::size_t TagBytes = 16;

    explicit GcmOpener(const RelayCrypto::Bytes& key);
    ~GcmOpener();
    GcmOpener(const GcmOpener&) = delete;
    GcmOpener& operator=(const GcmOpener&) = delete;

    // Opens `sealed` (ciphertext, then the tag) authenticated with `aad`
    // into `out`, which takes the plaintext's size; false when the tag does
    // not verify.
    bool open(const unsigned char* nonce, const unsigned char* aad, std::size_t aadLength,
        const unsigned char* sealed, std::size_t sealedLength, RelayCrypto::Bytes& out);

private:
    EVP_CIPHER_CTX* m_context;
    bool m_ready = false;
};
