#pragma once

#include "install/TimedInput.h"

#include <string>

namespace updateinstall {

// What the application writes on the installer's standard input, in front of
// the package, so that root checks the release's signature itself and takes
// nothing else from its caller but bytes it reads once:
//
//   "quorvel-update-request 1 <M> <S>\n"   one line, M and S in decimal
//   M bytes                                the manifest text exactly as signed
//   S bytes                                its signature, r|s (64 bytes)
//   the package's bytes to the end of the stream
//
// The stream is the only channel: the elevation tool passes on no descriptor
// but the standard three, and a path could be changed after it was checked.
class HandOver {
public:
    static constexpr char Magic[] = "quorvel-update-request 1";
    static constexpr std::size_t MaxLineBytes = 80;
    // As much as the application accepts for a manifest.
    static constexpr std::size_t MaxManifestBytes = 1024 * 1024;
    static constexpr std::size_t SignatureBytes = 64;

    enum class Outcome {
        Read,
        Malformed, // not this form, or sizes out of bounds
        Failed,    // the stream failed, stalled or ended early
    };
    struct Request {
        std::string manifest;
        std::string signature;
    };

    // The request's head, leaving `input` at the package's first byte.
    static Outcome read(TimedInput& input, Request& request);
    // The head for a manifest and its signature, as the application writes it.
    static std::string frame(const std::string& manifest, const std::string& signature);
};

} // namespace updateinstall
