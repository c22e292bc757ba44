#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Every program's way to put whole contents into a file and to take them out
// again, so that short writes, interrupted calls, crashes half-way and hostile
// files in the user's folders are handled in one place.
//
// Writes answer 0 or the errno of the call that failed. A write that moves
// nothing reports EIO, so a caller never loops forever on a full device.
//
// Replacing and creating go through a hidden temporary in the same folder,
// ".<name>.<16 hex digits>", opened with O_EXCL|O_NOFOLLOW so it can be neither
// an existing file nor a link planted there. Its bytes and the folder entry are
// both on disk (fsync of the file, rename or link, fsync of the folder) before
// the call answers 0, so after a crash the name holds the old contents or the
// new ones, never a part. On failure the temporary is gone and the name is as
// it was.
//
// Reads never block on what sits where a file is expected: the file is opened
// with O_NONBLOCK (a FIFO opens at once, a terminal never becomes the
// controlling one) and read only when fstat calls it a regular file no larger
// than the caller's limit.
class WholeFile {
public:
    // Whether a read goes through a symbolic link that is the file's own name.
    // Links among the folders above it are always followed.
    enum class LastLink { Refuse, Follow };

    enum class ReadStatus {
        Ok,
        Missing,    // no such file (ENOENT), or a folder on the way is none (ENOTDIR)
        Link,       // the name is a symbolic link and LastLink::Refuse was asked
        NotRegular, // a folder, FIFO, device or socket
        TooLarge,   // more bytes than the limit, before or while reading
        Failed,     // see error
    };

    struct Read {
        ReadStatus status = ReadStatus::Failed;
        int error = 0;     // errno of the failing call
        std::string bytes; // the whole file, for Ok
        struct stat info {}; // from fstat of the open file; zero before the open succeeded
        bool ok() const { return status == ReadStatus::Ok; }
    };

    // Writes all of bytes at the file's position, over short writes and EINTR.
    // A non-blocking descriptor that fills up answers EAGAIN with part of the
    // bytes written. Async-signal-safe.
    static int write(int fd, std::string_view bytes);

    // Cuts the file to nothing, then writes all of bytes from offset 0: a
    // reader sees the old contents, none, a part of the new ones, or all of
    // them, never new bytes followed by the tail of longer old ones. For files
    // that another program holds open by name. EBADF for a negative fd.
    // Async-signal-safe.
    static int rewrite(int fd, std::string_view bytes);

    // Puts bytes under name in the folder, replacing whatever file was there.
    // The file gets exactly mode (the umask is undone). The folder is opened
    // through links; name is one entry of it.
    static int replace(int folderFd, const std::string& name, std::string_view bytes, mode_t mode);
    static int replace(const std::string& folder, const std::string& name, std::string_view bytes, mode_t mode);

    // As replace, but never takes the place of anything, a dangling link
    // included: EEXIST when the name is taken, and then it stays as it was.
    // Of several processes creating the same name at once, exactly one wins.
    static int create(int folderFd, const std::string& name, std::string_view bytes, mode_t mode);
    static int create(const std::string& folder, const std::string& name, std::string_view bytes, mode_t mode);

    // The whole file, at most limit bytes. The bytes arrive in one allocation
    // when the file keeps its size, so a caller can wipe a secret it read.
    static Read read(const std::string& path, std::size_t limit, LastLink lastLink = LastLink::Refuse);
    // name is looked up in the folder held by folderFd.
    static Read read(int folderFd, const std::string& name, std::size_t limit, LastLink lastLink = LastLink::Refuse);
    // A file the caller has opened (and checked) itself, read from where it
    // stands, its start when freshly opened; the same checks of type and size
    // apply.
    static Read readOpened(int fd, std::size_t limit);
};

} // namespace platform
