/*
 * Fetches the cipher, MAC and digest on the first call to instance() and hands out that same
 * object from then on.
 */
#include "relaystream/StreamProviders.h"

#include <openssl/evp.h>

const StreamProviders& StreamProviders::instance()
{
    // Built once under the function-local static's own thread-safe start.
    static const StreamProviders* const providers = new StreamProviders();
    return *providers;
}

StreamProviders::StreamProviders()
    : m_aesGcm(EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr))
    , m_hmac(EVP_MAC_fetch(nullptr, "HMAC", nullptr))
    , m_sha256(EVP_MD_fetch(nullptr, "SHA256", nullptr))
{
    // A failed fetch returns null, so one missing algorithm marks the whole set unusable.
    m_ok = m_aesGcm && m_hmac && m_sha256;
}
