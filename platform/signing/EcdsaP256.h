#pragma once

#include <string>
#include <string_view>

namespace platform {

// ECDSA over P-256 with SHA-256, in the forms update manifests use: the key
// as the 65-byte uncompressed point 0x04|X|Y, the signature as r|s (64 bytes,
// big-endian). Every malformed input is a false or empty result.
class EcdsaP256 {
public:
    static constexpr std::size_t KeyBytes = 65;
    static constexpr std::size_t SignatureBytes = 64;

    static bool verify(std::string_view key, std::string_view data, std::string_view signature);
    // The key from its standard base64 text (surrounding blanks ignored);
    // empty unless it decodes to an uncompressed point's 65 bytes.
    static std::string keyFromBase64(std::string_view text);
};

} // namespace platform
