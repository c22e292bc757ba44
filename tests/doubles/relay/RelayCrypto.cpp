/*
 * Wraps OpenSSL's random bytes, HMAC-SHA256 and AES-256-GCM in calls on byte vectors. gcmSeal()
 * puts the tag behind the ciphertext and gcmOpen() splits it off again, so the two fit together
 * given the same key, nonce and additional data. OpenSSL reads 32 key bytes and 12 nonce bytes
 * through bare pointers, so the vectors must hold at least that many.
 */
#include "RelayCrypto.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace RelayCrypto {

namespace {

constexpr int TagBytes = 16;

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

int asInt(std::size_t size)
{
    return static_cast<int>(size);
}

} // namespace

Bytes randomBytes(std::size_t count)
{
    Bytes bytes(count);
    // Failure shows as an empty vector, so callers tell it by the size.
    if (RAND_bytes(bytes.data(), asInt(count)) != 1)
        bytes.clear();
    return bytes;
}

Bytes hmacSha256(const Bytes& key, const Bytes& message)
{
    Bytes mac(32);
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), asInt(key.size()), message.data(), message.size(), mac.data(), &length);
    mac.resize(length);
    return mac;
}

Bytes gcmSeal(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& plaintext)
{
    Context ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // GCM ciphertext is as long as its plaintext: 20 bytes in give 36 out.
    Bytes out(plaintext.size() + TagBytes);
    int length = 0;
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data());
    EVP_EncryptUpdate(ctx.get(), nullptr, &length, aad.data(), asInt(aad.size()));
    if (!plaintext.empty())
        EVP_EncryptUpdate(ctx.get(), out.data(), &length, plaintext.data(), asInt(plaintext.size()));
    // The tag exists only after this call, so it is fetched next.
    EVP_EncryptFinal_ex(ctx.get(), out.data() + plaintext.size(), &length);
    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, out.data() + plaintext.size());
    return out;
}

std::optional<Bytes> gcmOpen(const Bytes& key, const Bytes& nonce, const Bytes& aad, const Bytes& sealed)
{
    // Exactly 16 bytes pass: a tag over an empty plaintext.
    if (sealed.size() < TagBytes)
        return std::nullopt;
    const std::size_t cipherLength = sealed.size() - TagBytes;
    Context ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // The spare byte gives the final call a valid address even when the ciphertext is empty.
    Bytes out(cipherLength + 1);
    Bytes tag(sealed.end() - TagBytes, sealed.end());
    int length = 0;
    EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data());
    EVP_DecryptUpdate(ctx.get(), nullptr, &length, aad.data(), asInt(aad.size()));
    if (cipherLength > 0)
        EVP_DecryptUpdate(ctx.get(), out.data(), &length, sealed.data(), asInt(cipherLength));
    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, tag.data());
    // This call checks the tag; before it succeeds, out holds unverified plaintext, which must not
    // be returned.
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + cipherLength, &length) != 1)
        return std::nullopt;
    out.resize(cipherLength);
    return out;
}

} // namespace RelayCrypto
