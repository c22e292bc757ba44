#pragma once

// A P-256 key pair made afresh for one fuzzing run, signing the way the update
// service does (r|s, 32 bytes each, big-endian, over SHA-256). The fuzzer
// never sees the private half, so whatever the checker accepts beyond what
// this key signed would be a forgery.
#include <QByteArray>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <memory>
#include <optional>

class FuzzSigningKey {
public:
    FuzzSigningKey()
        : m_key(EVP_EC_gen("P-256"), EVP_PKEY_free)
    {
        unsigned char point[65];
        std::size_t length = 0;
        if (!m_key
            || EVP_PKEY_get_octet_string_param(m_key.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length)
                != 1
            || length != sizeof point || point[0] != 0x04)
            std::abort();
        m_publicKey = QByteArray(reinterpret_cast<const char*>(point), qsizetype(length));
    }

    // The uncompressed point 0x04|X|Y.
    const QByteArray& publicKey() const { return m_publicKey; }

    // Mutations often keep the text and change only the edit after it: the
    // last signature is reused for the same text, signing being the slow part.
    QByteArray sign(const QByteArray& data) const
    {
        if (m_signed.has_value() && *m_signed == data)
            return m_signature;
        m_signature = signAfresh(data);
        m_signed = data;
        return m_signature;
    }

private:
    QByteArray signAfresh(const QByteArray& data) const
    {
        std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        std::size_t length = 0;
        if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, m_key.get()) != 1
            || EVP_DigestSign(context.get(), nullptr, &length, bytesOf(data), std::size_t(data.size())) != 1)
            std::abort();
        QByteArray der(qsizetype(length), Qt::Uninitialized);
        auto* out = reinterpret_cast<unsigned char*>(der.data());
        if (EVP_DigestSign(context.get(), out, &length, bytesOf(data), std::size_t(data.size())) != 1)
            std::abort();
        const unsigned char* in = out;
        std::unique_ptr<ECDSA_SIG, void (*)(ECDSA_SIG*)> signature(d2i_ECDSA_SIG(nullptr, &in, long(length)),
                                                                   ECDSA_SIG_free);
        QByteArray raw(64, Qt::Uninitialized);
        auto* rs = reinterpret_cast<unsigned char*>(raw.data());
        if (!signature || BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), rs, 32) != 32
            || BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), rs + 32, 32) != 32)
            std::abort();
        return raw;
    }

    static const unsigned char* bytesOf(const QByteArray& data)
    {
        return reinterpret_cast<const unsigned char*>(data.constData());
    }

    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> m_key;
    QByteArray m_publicKey;
    mutable std::optional<QByteArray> m_signed;
    mutable QByteArray m_signature;
};
