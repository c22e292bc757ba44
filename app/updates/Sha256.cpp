/*
 * Wraps one OpenSSL digest context that is reused for successive hashes: reset starts it, add
 * feeds it, hexDigest reads it.
 */
#include "updates/Sha256.h"

#include <openssl/evp.h>

void Sha256::ContextFree::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new())
{
    reset();
}

Sha256::~Sha256() = default;

void Sha256::reset()
{
    EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr);
}

void Sha256::add(const char* data, qsizetype size)
{
    // A negative size would turn huge in the cast.
    if (size > 0)
        EVP_DigestUpdate(m_context.get(), data, static_cast<std::size_t>(size));
}

QByteArray Sha256::hexDigest() const
{
    // Finalising ends a context, so a copy is finalised and adding can go on; a failure gives an
    // empty array.
    std::unique_ptr<EVP_MD_CTX, ContextFree> copy(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!copy || EVP_MD_CTX_copy_ex(copy.get(), m_context.get()) != 1
        || EVP_DigestFinal_ex(copy.get(), digest, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}
