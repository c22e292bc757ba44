#pragma once

#include "install/TimedInput.h"

#include <cstdint>
#include <string>

namespace updateinstall {

// The package as the elevated side takes it: read once from the descriptor
// the application handed over, hashed while it is written into a file only
// root can reach, so that what is later installed is exactly what was hashed,
// whatever happens meanwhile to the user's copy.
class PackageCopy {
public:
    enum class Outcome {
        Copied,
        ReadFailed,  // the stream failed, stalled or fell behind its pace
        WriteFailed, // root's copy could not be written (a full disk)
        TooLarge,    // more than the cap arrived; the copy holds no byte past it
    };
    struct Result {
        Outcome outcome = Outcome::ReadFailed;
        std::uint64_t bytes = 0;
        // SHA-256 of the bytes copied, 64 lower-case hexadecimal characters.
        std::string sha256Hex;
        int error = 0; // errno of the failed read or write
    };

    // The most a package may weigh: the application's own download cap.
    static constexpr std::uint64_t SizeCap = 0x19000000;

    // Copies everything `in` has left into `out`, never more than `cap` bytes,
    // and reads at most one byte past the cap from `in`.
    static Result copy(TimedInput& in, int out, std::uint64_t cap = SizeCap);
};

} // namespace updateinstall
