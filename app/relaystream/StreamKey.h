#pragma once

#include <openssl/types.h>

#include <cstddef>
#include <mutex>

// One AES-256-GCM key of the relay stream, held as cipher contexts keyed once
// (the key schedule is not redone per frame). Empty at construction and after
// destroy(). Each seal or open holds the lock for the cipher calls alone, so
// one holder may be shared by threads, though the proxy uses each from its
// own thread. Not copyable; the destructor releases like destroy().
class StreamKey {
public:
    StreamKey() = default;
    ~StreamKey();
    StreamKey(const StreamKey&) = delete;
    StreamKey& operator=(const StreamKey&) = delete;

    // Imports 32 key bytes. On success the previous key is released; on
    // failure it stays as it was. The caller wipes its copy of the bytes.
    bool setKey(const void* key);
    void destroy();
    bool isEmpty() const;

    // The GCM operations behind gcmSeal and gcmOpen; see there. Both fail on
    // an empty holder and leave the holder usable after a failure.
    bool seal(const unsigned char* nonce, const void* aad, std::size_t aadLength, const void* plaintext,
        std::size_t length, void* out);
    bool open(const unsigned char* nonce, const void* aad, std::size_t aadLength, const void* sealed,
        std::size_t length, void* out);

private:
    // Encryption and decryption each keep a context, so neither switches the
    // other's direction between calls.
    mutable std::mutex m_lock;
    EVP_CIPHER_CTX* m_sealer = nullptr;
    EVP_CIPHER_CTX* m_opener = nullptr;
};
