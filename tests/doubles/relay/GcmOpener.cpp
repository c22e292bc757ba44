/*
 * Opens AES-256-GCM packets with one reused cipher context: the constructor fixes cipher and key,
 * and open() feeds in the rest for each packet. Calls share that context, so they must not
 * overlap.
 */
#include "GcmOpener.h"

#include <openssl/evp.h>

namespace {

int asInt(std::size_t size)
{
    return static_cast<int>(size);
}

} // namespace

GcmOpener::GcmOpener(const RelayCrypto::Bytes& key)
    : m_context(EVP_CIPHER_CTX_new())
{
    // A key of another length leaves m_ready false, and open() then refuses every packet.
    m_ready = m_context != nullptr && key.size() == 32
        && EVP_DecryptInit_ex(m_context, EVP_aes_256_gcm(), nullptr, key.data(), nullptr) == 1;
}

GcmOpener::~GcmOpener()
{
    EVP_CIPHER_CTX_free(m_context);
}

bool GcmOpener::open(const unsigned char* nonce, const unsigned char* aad, std::size_t aadLength,
    const unsigned char* sealed, std::size_t sealedLength, RelayCrypto::Bytes& out)
{
    if (!m_ready || sealedLength < TagBytes)
        return false;
    // For 40 sealed bytes this is 24: out grows to 25 and ends at 24.
    const std::size_t cipherLength = sealedLength - TagBytes;
    // One byte beyond the plaintext: the final call writes nothing, but an
    // empty plaintext still needs a valid place to write it to.
    out.resize(cipherLength + 1);
    int length = 0;
    unsigned char tag[TagBytes];
    for (std::size_t i = 0; i < TagBytes; ++i)
        tag[i] = sealed[cipherLength + i];
    // Null cipher and key keep those already set. A null output marks the additional data, and the
    // tag must be set before the final call, which verifies it.
    const bool opened = EVP_DecryptInit_ex(m_context, nullptr, nullptr, nullptr, nonce) == 1
        && EVP_DecryptUpdate(m_context, nullptr, &length, aad, asInt(aadLength)) == 1
        && (cipherLength == 0 || EVP_DecryptUpdate(m_context, out.data(), &length, sealed, asInt(cipherLength)) == 1)
        && EVP_CIPHER_CTX_ctrl(m_context, EVP_CTRL_GCM_SET_TAG, TagBytes, tag) == 1
        && EVP_DecryptFinal_ex(m_context, out.data() + cipherLength, &length) == 1;
    // Plaintext is written before the tag is verified, so a failure must discard it.
    out.resize(opened ? cipherLength : 0);
    return opened;
}
