#include "signing/EcdsaP256.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>
#include <vector>

namespace platform {

namespace {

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

// Importing the point checks that it lies on the curve.
PKey publicKeyOf(std::string_view point)
{
    ParamBuild build(OSSL_PARAM_BLD_new());
    if (!build || OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1
        || OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) != 1)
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
std::vector<unsigned char> derSignature(std::string_view raw)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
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
    std::vector<unsigned char> der(static_cast<std::size_t>(length));
    unsigned char* out = der.data();
    return i2d_ECDSA_SIG(signature.get(), &out) == length ? der : std::vector<unsigned char>();
}

} // namespace

bool EcdsaP256::verify(std::string_view key, std::string_view data, std::string_view signature)
{
    if (key.size() != KeyBytes || key.front() != '\x04' || signature.size() != SignatureBytes)
        return false;
    const PKey publicKey = publicKeyOf(key);
    const std::vector<unsigned char> der = derSignature(signature);
    DigestContext context(EVP_MD_CTX_new());
    if (!publicKey || der.empty() || !context
        || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, publicKey.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), der.data(), der.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size())
        == 1;
}

std::string EcdsaP256::keyFromBase64(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // 65 bytes are 88 characters, the last one padding.
    constexpr std::size_t Base64Length = (KeyBytes + 2) / 3 * 4;
    if (text.size() != Base64Length || text.substr(Base64Length - 2) == "==" || text.back() != '=')
        return {};
    unsigned char decoded[Base64Length / 4 * 3];
    if (EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()))
        != int(sizeof decoded))
        return {};
    if (decoded[0] != 0x04)
        return {};
    return std::string(reinterpret_cast<const char*>(decoded), KeyBytes);
}

} // namespace platform
