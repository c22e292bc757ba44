#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// Whether a program that root will run can only have been put where it is by
// an administrator: the file and every folder above it belong to the owner
// (root outside tests), none of them is a symbolic link, and neither group
// nor others may write to any of them. Anyone who could write one of those
// folders could replace the program, and whoever replaces it gets root at the
// next start.
class AdministeredFile {
public:
    enum class Verdict {
        Trusted,
        NotAbsolute,
        Missing,       // the file or a folder above it cannot be examined (errno kept)
        Link,          // the file or a folder above it is a symbolic link
        NotRegular,    // the file is not a regular file, or a step above it no folder
        WrongOwner,    // the file or a folder above it belongs to someone else
        OpenToOthers,  // group or others may write the file or a folder above it
    };

    struct Check {
        Verdict verdict = Verdict::Missing;
        // The file or folder the verdict is about.
        std::string path;
        int error = 0;
        bool trusted() const { return verdict == Verdict::Trusted; }
    };

    // Examines `path` and its folders up to and including `walkEnd` ("/"
    // outside tests, which stop at a folder of their own). Paths are taken
    // as written: a "." or ".." step makes the path not absolute for this.
    static Check check(const std::string& path, uid_t owner = 0, const std::string& walkEnd = "/");
};

} // namespace platform
