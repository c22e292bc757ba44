#pragma once

#include <openssl/types.h>

// The algorithms behind the relay stream, fetched from OpenSSL once per
// process on first use and kept until it ends: fetching per call would cost a
// lookup in the provider tables on every frame. Read-only once built, so any
// thread may use it.
class StreamProviders {
public:
    static const StreamProviders& instance();

    // False when any algorithm could not be fetched; every operation that
    // needs one then fails.
    bool isOk() const { return m_ok; }
    EVP_CIPHER* aesGcm() const { return m_aesGcm; }
    EVP_MAC* hmac() const { return m_hmac; }
    EVP_MD* sha256() const { return m_sha256; }

    StreamProviders(const StreamProviders&) = delete;
    StreamProviders& operator=(const StreamProviders&) = delete;

private:
    StreamProviders();
    // Never freed: a proxy thread may still seal while the process exits.
    ~StreamProviders() = default;

    EVP_CIPHER* m_aesGcm = nullptr;
    EVP_MAC* m_hmac = nullptr;
    EVP_MD* m_sha256 = nullptr;
    bool m_ok = false;
};
