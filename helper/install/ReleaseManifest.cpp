/*
 * Turns a signed text into the version, digest and size that a package is held to. The signature
 * is checked over the raw bytes first, so the JSON reader sees nothing that the key did not sign.
 * After that a wrong shape, a repeated field, an empty version or a bad digest gives nullopt,
 * while a missing size is allowed and stays 0.
 */
#include "install/ReleaseManifest.h"

#include "install/UpdateInstall.h"
#include "pipe/JsonReader.h"
#include "signing/EcdsaP256.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace updateinstall {

namespace {

std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// A name given twice could be read one way here and another way by the
// application: such a text is refused rather than guessed at.
bool givenAtMostOnce(const sluicer::JsonValue& object, std::string_view name)
{
    return std::count_if(object.members().begin(), object.members().end(),
                         [name](const sluicer::JsonValue::Member& member) { return member.first == name; })
        <= 1;
}

} // namespace

std::string ReleaseManifest::builtInKey()
{
    return platform::EcdsaP256::keyFromBase64(QUORVEL_UPDATE_KEY);
}

std::optional<ReleaseManifest> ReleaseManifest::verify(std::string_view text, std::string_view signature,
                                                       std::string_view key)
{
    if (!platform::EcdsaP256::verify(key, text, signature))
        return std::nullopt;
    sluicer::JsonValue document;
    if (!sluicer::JsonReader::parseDocument(text, document) || document.kind() != sluicer::JsonValue::Kind::Object)
        return std::nullopt;
    for (const char* name : {"version", "sha256", "size"}) {
        if (!givenAtMostOnce(document, name))
            return std::nullopt;
    }
    ReleaseManifest manifest;
    // A member that yields no string becomes empty here and is refused by the check below.
    manifest.version = trimmed(document.stringMember("version").value_or(""));
    manifest.sha256Hex = trimmed(document.stringMember("sha256").value_or(""));
    // isSha256Hex accepts lower case only and PackageCopy produces it, so upper-case digits are
    // folded before either comparison.
    std::transform(manifest.sha256Hex.begin(), manifest.sha256Hex.end(), manifest.sha256Hex.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (manifest.version.empty() || !UpdateInstall::isSha256Hex(manifest.sha256Hex))
        return std::nullopt;
    if (const std::optional<double> size = document.numberMember("size")) {
        // As the application reads it: whole bytes, and none when not positive.
        if (!std::isfinite(*size) || *size > 9.0e15)
            return std::nullopt;
        // The bounds above keep this conversion defined, and 9.0e15 lies below 2^53, where a
        // double still holds every whole number. 1234.9 gives 1234; 0.5 and -3 give 0, which
        // counts as no size.
        manifest.size = *size >= 1 ? std::uint64_t(std::trunc(*size)) : 0;
    }
    return manifest;
}

} // namespace updateinstall
