#include "updates/UpdateSignatures.h"

#include <QRegularExpression>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

namespace {

constexpr qsizetype KeyBytes = 65;
constexpr qsizetype SignatureBytes = 64;
constexpr qsizetype ThumbprintLength = 40;
constexpr char BuiltInKey[] = QUORVEL_UPDATE_KEY;
constexpr char BuiltInThumbprints[] = "";

template<typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* value) const { Free(value); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PKeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Signature = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>>;
using ParamBuild = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;

bool isBase64UrlByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Importing the point checks that it lies on the curve.
PKey publicKeyOf(const QByteArray& point)
{
    ParamBuild build(OSSL_PARAM_BLD_new());
    if (!build || OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1
        || OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point.constData(),
                                            static_cast<std::size_t>(point.size())) != 1)
        return nullptr;
    Params params(OSSL_PARAM_BLD_to_param(build.get()));
    PKeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1
        || EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    PKey owned(key);
    PKeyContext check(EVP_PKEY_CTX_new_from_pkey(nullptr, owned.get(), nullptr));
    if (!check || EVP_PKEY_public_check(check.get()) != 1)
        return nullptr;
    return owned;
}

// r|s as the DER ECDSA-Sig-Value that EVP_DigestVerify expects.
QByteArray derSignature(const QByteArray& raw)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    Signature signature(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(bytes, 32, nullptr);
    BIGNUM* s = BN_bin2bn(bytes + 32, 32, nullptr);
    if (!signature || !r || !s || ECDSA_SIG_set0(signature.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return {};
    }
    const int length = i2d_ECDSA_SIG(signature.get(), nullptr);
    if (length <= 0)
        return {};
    QByteArray der(length, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    return i2d_ECDSA_SIG(signature.get(), &out) == length ? der : QByteArray();
}

} // namespace

QByteArray decodeManifestKey(const QByteArray& base64Text)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64Text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != KeyBytes || decoded.decoded.front() != '\x04')
        return {};
    return decoded.decoded;
}

QByteArray pinnedManifestKey()
{
    return decodeManifestKey(QByteArray(BuiltInKey));
}

QByteArray decodeBase64Url(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return {};
    qsizetype padding = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '=') {
            ++padding;
            continue;
        }
        // Padding only at the very end.
        if (padding > 0 || !isBase64UrlByte(c))
            return {};
    }
    if (padding > 2 || (padding > 0 && bytes.size() % 4 != 0))
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        bytes, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

bool verifyEcdsaP256(const QByteArray& key, const QByteArray& data, const QByteArray& signature)
{
    if (key.size() != KeyBytes || key.front() != '\x04' || signature.size() != SignatureBytes)
        return false;
    const PKey publicKey = publicKeyOf(key);
    const QByteArray der = derSignature(signature);
    DigestContext context(EVP_MD_CTX_new());
    if (!publicKey || der.isEmpty() || !context
        || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, publicKey.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(der.constData()),
                            static_cast<std::size_t>(der.size()),
                            reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<std::size_t>(data.size()))
        == 1;
}

SignerInfo authenticodeSigner(const QString& path)
{
    Q_UNUSED(path);
    return {};
}

QStringList parseSignerThumbprints(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QStringList kept;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        if (part.size() == ThumbprintLength)
            kept.append(part.toUpper());
    }
    return kept;
}

QStringList allowedSignerThumbprints()
{
    return parseSignerThumbprints(QString::fromLatin1(BuiltInThumbprints));
}
