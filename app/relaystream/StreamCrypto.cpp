/*
 * Writes integers in big-endian order, computes HMAC-SHA256 over a list of pieces, and hands GCM
 * work on to the key holder. The HMAC path takes its algorithms from the process-wide providers
 * and uses a fresh context per call, so calls share no mutable state here. The GCM functions only
 * cast the nonce and forward, which leaves locking, length checks and wiping to StreamKey. Output
 * sizes are never passed in, so each caller must supply the full room.
 */
#include "relaystream/StreamCrypto.h"

#include "relaystream/StreamKey.h"
#include "relaystream/StreamProtocol.h"
#include "relaystream/StreamProviders.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>

namespace {

using MacContext = std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)>;

// Fills from the last byte back, taking the lowest 8 bits each time: 258 gives out[6] = 1, out[7]
// = 2 and zeros before them.
void putBE64(unsigned char* out, std::uint64_t value)
{
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

bool computeHmac(const void* key, std::size_t keyLength, std::initializer_list<BytePiece> pieces, unsigned char* out)
{
    const StreamProviders& providers = StreamProviders::instance();
    if (!providers.isOk())
        return false;
    MacContext context(EVP_MAC_CTX_new(providers.hmac()), EVP_MAC_CTX_free);
    if (!context)
        return false;
    // OpenSSL takes the digest name as mutable text, though it only reads it.
    char* digest = const_cast<char*>(EVP_MD_get0_name(providers.sha256()));
    // A size of 0 makes OpenSSL measure the digest name itself, up to its terminating zero.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    // A null key would mean "keep the previous one": give an empty key a place.
    static const unsigned char NoKey = 0;
    const auto* keyBytes = keyLength > 0 ? static_cast<const unsigned char*>(key) : &NoKey;
    if (EVP_MAC_init(context.get(), keyBytes, keyLength, params) != 1)
        return false;
    // Pieces are joined with no separator, so "ab","c" and "a","bc" give the same MAC; callers
    // need pieces of fixed length to keep them apart.
    for (const BytePiece& piece : pieces) {
        if (piece.length == 0)
            continue;
        if (EVP_MAC_update(context.get(), static_cast<const unsigned char*>(piece.data), piece.length) != 1)
            return false;
    }
    std::size_t written = 0;
    return EVP_MAC_final(context.get(), out, &written, StreamProtocol::HmacSize) == 1
        && written == StreamProtocol::HmacSize;
}

} // namespace

void putBE32(void* out, std::uint32_t value)
{
    auto* bytes = static_cast<unsigned char*>(out);
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

// The counter begins at byte 4, so prefix 0 with counter 1 is eleven zero bytes and then 01. GCM
// needs a different nonce for each message sealed under one key, so a prefix and counter pair must
// not repeat there.
void streamNonce(std::uint32_t prefix, std::uint64_t counter, void* out)
{
    auto* bytes = static_cast<unsigned char*>(out);
    putBE32(bytes, prefix);
    putBE64(bytes + 4, counter);
}

bool hmacSha256(const void* key, std::size_t keyLength, std::initializer_list<BytePiece> pieces, void* out)
{
    auto* mac = static_cast<unsigned char*>(out);
    if (computeHmac(key, keyLength, pieces, mac))
        return true;
    // The full 32 bytes are wiped whichever step failed, so the buffer must have that room even
    // for a call that fails.
    OPENSSL_cleanse(mac, StreamProtocol::HmacSize);
    return false;
}

bool gcmSeal(StreamKey& key, const void* nonce, const void* aad, std::size_t aadLength, const void* plaintext,
    std::size_t length, void* out)
{
    return key.seal(static_cast<const unsigned char*>(nonce), aad, aadLength, plaintext, length, out);
}

bool gcmOpen(StreamKey& key, const void* nonce, const void* aad, std::size_t aadLength, const void* sealed,
    std::size_t length, void* out)
{
    return key.open(static_cast<const unsigned char*>(nonce), aad, aadLength, sealed, length, out);
}
