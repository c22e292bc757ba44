/*
 * Keeps one AES-256-GCM key as two ready cipher contexts and runs each message through them.
 * setKey builds both contexts, then swaps them in under the lock; seal and open set a fresh nonce
 * on theirs, feed the additional data, process the bytes and finish with the tag. That new start
 * per message is why a failed call does not spoil the next. Replacing or destroying the key waits
 * for a running operation, because all of them take the same lock.
 */
#include "relaystream/StreamKey.h"

#include "relaystream/StreamProtocol.h"
#include "relaystream/StreamProviders.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <utility>

namespace {

// The EVP calls take int lengths, so a larger size_t would be cut or turn negative in the casts.
bool fitsInt(std::size_t length)
{
    return length <= static_cast<std::size_t>(INT_MAX);
}

// A context keyed for one direction; null when OpenSSL refuses.
EVP_CIPHER_CTX* keyedContext(const unsigned char* key, bool encrypt)
{
    const StreamProviders& providers = StreamProviders::instance();
    if (!providers.isOk())
        return nullptr;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context)
        return nullptr;
    // Only cipher and key are set here; the nonce stays null until begin supplies one for each
    // message.
    const int keyed = encrypt ? EVP_EncryptInit_ex2(context, providers.aesGcm(), key, nullptr, nullptr)
                              : EVP_DecryptInit_ex2(context, providers.aesGcm(), key, nullptr, nullptr);
    if (keyed != 1) {
        EVP_CIPHER_CTX_free(context);
        return nullptr;
    }
    return context;
}

// Sets the nonce on a keyed context and feeds the additional data.
bool begin(EVP_CIPHER_CTX* context, const unsigned char* nonce, const void* aad, std::size_t aadLength, int encrypt)
{
    // Null cipher and key keep the ones already loaded, so only the nonce changes. A null context
    // is how an empty holder shows up, and it fails here for both seal and open.
    if (!context || EVP_CipherInit_ex2(context, nullptr, nullptr, nonce, encrypt, nullptr) != 1)
        return false;
    int written = 0;
    // A null output pointer tells OpenSSL that these bytes are additional data, authenticated but
    // not encrypted.
    return aadLength == 0
        || EVP_CipherUpdate(context, nullptr, &written, static_cast<const unsigned char*>(aad),
               static_cast<int>(aadLength))
        == 1;
}

} // namespace

StreamKey::~StreamKey()
{
    destroy();
}

bool StreamKey::setKey(const void* key)
{
    // OpenSSL would take a null key as "no key yet" and leave an unkeyed context.
    if (!key)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(key);
    // Both contexts are made before the lock is taken, so a failure leaves the current key
    // untouched and other threads can go on using it meanwhile.
    EVP_CIPHER_CTX* sealer = keyedContext(bytes, true);
    EVP_CIPHER_CTX* opener = keyedContext(bytes, false);
    if (!sealer || !opener) {
        // One of the two may be null here; freeing a null context does nothing.
        EVP_CIPHER_CTX_free(sealer);
        EVP_CIPHER_CTX_free(opener);
        return false;
    }
    {
        const std::lock_guard guard(m_lock);
        // After the swaps the locals hold the previous contexts, or null on first use, and they
        // are freed outside the lock.
        std::swap(sealer, m_sealer);
        std::swap(opener, m_opener);
    }
    // The context frees wipe the key schedules they held.
    EVP_CIPHER_CTX_free(sealer);
    EVP_CIPHER_CTX_free(opener);
    return true;
}

// Calling this again is harmless: the second call swaps out nulls and frees nothing.
void StreamKey::destroy()
{
    EVP_CIPHER_CTX* sealer = nullptr;
    EVP_CIPHER_CTX* opener = nullptr;
    {
        const std::lock_guard guard(m_lock);
        std::swap(sealer, m_sealer);
        std::swap(opener, m_opener);
    }
    EVP_CIPHER_CTX_free(sealer);
    EVP_CIPHER_CTX_free(opener);
}

bool StreamKey::isEmpty() const
{
    const std::lock_guard guard(m_lock);
    // Checking one context is enough, because both are set and cleared together under the lock.
    return m_sealer == nullptr;
}

bool StreamKey::seal(const unsigned char* nonce, const void* aad, std::size_t aadLength, const void* plaintext,
    std::size_t length, void* out)
{
    if (!fitsInt(aadLength) || !fitsInt(length))
        return false;
    auto* output = static_cast<unsigned char*>(out);
    const std::lock_guard guard(m_lock);
    if (!begin(m_sealer, nonce, aad, aadLength, 1))
        return false;
    int sealed = 0;
    if (length > 0
        && EVP_EncryptUpdate(m_sealer, output, &sealed, static_cast<const unsigned char*>(plaintext),
               static_cast<int>(length))
            != 1)
        return false;
    int last = 0;
    if (EVP_EncryptFinal_ex(m_sealer, output + sealed, &last) != 1)
        return false;
    if (static_cast<std::size_t>(sealed) + static_cast<std::size_t>(last) != length)
        return false;
    // The tag exists only after the final step, and goes right behind the ciphertext, so the
    // output needs length + 16 bytes.
    return EVP_CIPHER_CTX_ctrl(m_sealer, EVP_CTRL_AEAD_GET_TAG, static_cast<int>(StreamProtocol::TagSize),
               output + length)
        == 1;
}

bool StreamKey::open(const unsigned char* nonce, const void* aad, std::size_t aadLength, const void* sealed,
    std::size_t length, void* out)
{
    if (length < StreamProtocol::TagSize || !fitsInt(aadLength) || !fitsInt(length))
        return false;
    // A sealed length of 22 means 6 ciphertext bytes, with the tag starting at input + 6.
    const std::size_t cipherLength = length - StreamProtocol::TagSize;
    const auto* input = static_cast<const unsigned char*>(sealed);
    auto* output = static_cast<unsigned char*>(out);
    const std::lock_guard guard(m_lock);
    if (!begin(m_opener, nonce, aad, aadLength, 0))
        return false;
    int opened = 0;
    if (cipherLength > 0
        && EVP_DecryptUpdate(m_opener, output, &opened, input, static_cast<int>(cipherLength)) != 1) {
        // The update writes plaintext before the tag has been checked, so even a partial result is
        // wiped.
        OPENSSL_cleanse(output, cipherLength);
        return false;
    }
    // OpenSSL only reads the tag here, though the call takes it as mutable.
    auto* tag = const_cast<unsigned char*>(input + cipherLength);
    int last = 0;
    // The order matters: the expected tag must be set before the final call, which is the step
    // that compares it.
    const bool authentic
        = EVP_CIPHER_CTX_ctrl(m_opener, EVP_CTRL_AEAD_SET_TAG, static_cast<int>(StreamProtocol::TagSize), tag) == 1
        && EVP_DecryptFinal_ex(m_opener, output + opened, &last) == 1
        && static_cast<std::size_t>(opened) + static_cast<std::size_t>(last) == cipherLength;
    // Bytes that failed their tag are nobody's business: never leave them behind.
    if (!authentic && cipherLength > 0)
        OPENSSL_cleanse(output, cipherLength);
    return authentic;
}
