/*
 * Frames a manifest and its signature for a byte stream, and reads them back. A text line carries
 * the magic and both decimal lengths; the raw bytes follow without a separator, so the lengths
 * alone mark where each part ends.
 */
#include "install/HandOver.h"

#include <charconv>
#include <cstring>

namespace updateinstall {

namespace {

bool parseCount(const std::string& text, std::size_t& value)
{
    // "0" passes but "007" does not, so each number has one spelling. Eight digits at most also
    // rule out overflow.
    if (text.empty() || text.size() > 8 || (text.size() > 1 && text.front() == '0'))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string HandOver::frame(const std::string& manifest, const std::string& signature)
{
    return std::string(Magic) + " " + std::to_string(manifest.size()) + " " + std::to_string(signature.size()) + "\n"
        + manifest + signature;
}

HandOver::Outcome HandOver::read(TimedInput& input, Request& request)
{
    // Byte by byte: nothing past the line may be taken from the stream.
    std::string line;
    for (;;) {
        char c = 0;
        const TimedInput::Status status = input.readExactly(&c, 1);
        // A stream that ends before its first byte is Malformed; one that breaks off or fails
        // later is Failed.
        if (status != TimedInput::Status::Data)
            return line.empty() && status == TimedInput::Status::End ? Outcome::Malformed : Outcome::Failed;
        if (c == '\n')
            break;
        if (line.size() >= MaxLineBytes)
            return Outcome::Malformed;
        line.push_back(c);
    }
    const std::size_t magicLength = std::strlen(Magic);
    if (line.compare(0, magicLength, Magic) != 0 || line.size() <= magicLength || line[magicLength] != ' ')
        return Outcome::Malformed;
    const std::string counts = line.substr(magicLength + 1);
    // A third field would stay in the second count, where parseCount rejects the space.
    const std::size_t space = counts.find(' ');
    std::size_t manifestBytes = 0;
    std::size_t signatureBytes = 0;
    if (space == std::string::npos || !parseCount(counts.substr(0, space), manifestBytes)
        || !parseCount(counts.substr(space + 1), signatureBytes) || manifestBytes == 0
        || manifestBytes > MaxManifestBytes || signatureBytes != SignatureBytes)
        return Outcome::Malformed;
    // Memory is sized only after the limits are checked. After Failed, the request may hold
    // partial data and must not be used.
    request.manifest.assign(manifestBytes, '\0');
    request.signature.assign(signatureBytes, '\0');
    if (input.readExactly(request.manifest.data(), manifestBytes) != TimedInput::Status::Data
        || input.readExactly(request.signature.data(), signatureBytes) != TimedInput::Status::Data)
        return Outcome::Failed;
    return Outcome::Read;
}

} // namespace updateinstall
