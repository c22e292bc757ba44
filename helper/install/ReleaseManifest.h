#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace updateinstall {

// The fields of a release manifest that the elevated side holds a package
// to, read only from a text that the release key has signed.
struct ReleaseManifest {
    std::string version;   // trimmed; the package's Version must be exactly this
    std::string sha256Hex; // 64 lower-case hexadecimal characters
    std::uint64_t size = 0; // bytes; 0 when the manifest gives none

    // The manifest when `signature` (r|s) verifies `text` under `key` (the
    // 65-byte point) and the text is a JSON object with a version, a full
    // SHA-256 and at most one of each field; nullopt otherwise.
    static std::optional<ReleaseManifest> verify(std::string_view text, std::string_view signature,
                                                 std::string_view key);
    // The key this program was built with (QUORVEL_UPDATE_KEY; a test build's
    // test key); empty when the build has none, which refuses every manifest.
    static std::string builtInKey();
};

} // namespace updateinstall
