/*
 * Moves whole contents between memory and files through raw descriptors, answering failures as
 * errno values. Replacing and creating share one path: a temporary is opened in the target folder,
 * filled and synced, and only then given the final name, so the order of those steps keeps
 * half-written contents from showing under it. Writing to a caller's descriptor works in place,
 * with the same loop over short counts. Both ways of reading by name end in readOpened, which
 * judges the open file by fstat before taking any bytes. Nothing is remembered between calls.
 */
#include "base/WholeFile.h"

#include "base/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int TemporaryFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// A clash of 64 random bits means something else is wrong with the folder.
constexpr int TemporaryNameTries = 4;

// KeepExisting leaves the test for a taken name to linkat, which tests and adds the entry in one
// step; a separate check beforehand could be outdated by the time the name is given.
enum class Publish { Replace, KeepExisting };

// Calls move(done) until size bytes are through, over short counts and EINTR.
// Allocates nothing, so it may run inside a signal handler.
template <typename Move>
int moveAll(std::size_t size, Move move)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t moved = move(done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            return errno;
        if (moved == 0)
            return EIO;
        // With 10 bytes to move and counts of 4 and 6, move is called with 0 and then 4. A size of
        // 0 makes no call at all and answers 0.
        done += static_cast<std::size_t>(moved);
    }
    return 0;
}

// getrandom only fails before the kernel's pool is ready; the clock still
// tells concurrent writers apart, and O_EXCL catches what it does not.
std::uint64_t randomBits()
{
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // The process id goes into the bits from 40 up, so two processes reading the same clock value
    // still get different names.
    return static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(::getpid()) << 40);
}

std::string temporaryName(const std::string& name)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string temporary = "." + name + ".";
    const std::uint64_t bits = randomBits();
    // Takes four bits at a time from the top, 16 digits with leading zeros kept: bits of 0x1f for
    // "a" give ".a.000000000000001f".
    for (int shift = 60; shift >= 0; shift -= 4)
        temporary += Digits[(bits >> shift) & 0x0f];
    return temporary;
}

struct Temporary {
    UniqueFd fd;
    std::string name;
    int error = 0;
};

Temporary openTemporary(int folderFd, const std::string& name, mode_t mode)
{
    Temporary temporary;
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        temporary.name = temporaryName(name);
        temporary.fd.reset(::openat(folderFd, temporary.name.c_str(), TemporaryFlags, mode));
        // Only a clash of names is worth another try with fresh bits; any other error would come
        // back the same.
        if (temporary.fd.isValid() || errno != EEXIST)
            break;
    }
    temporary.error = temporary.fd.isValid() ? 0 : errno;
    return temporary;
}

// The umask may have taken bits from the mode asked for.
int fillTemporary(Temporary& temporary, std::string_view bytes, mode_t mode)
{
    // openat created the file with mode less the umask, so until this call it is never more open
    // than asked.
    if (::fchmod(temporary.fd.get(), mode) != 0)
        return errno;
    if (const int error = WholeFile::write(temporary.fd.get(), bytes))
        return error;
    // Must come before the rename or link: otherwise a crash could leave the final name on a file
    // whose bytes never reached the disk.
    if (::fsync(temporary.fd.get()) != 0)
        return errno;
    // close reports what a delayed write-back could not store.
    return ::close(temporary.fd.release()) == 0 ? 0 : errno;
}

// Both names are looked up in the same open folder, so the move stays in it even if the folder's
// path is renamed meanwhile.
int putInPlace(int folderFd, const std::string& from, const std::string& to, Publish publish)
{
    if (publish == Publish::Replace)
        return ::renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0 ? 0 : errno;
    // linkat never replaces; the temporary name goes either way.
    const int error = ::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) == 0 ? 0 : errno;
    ::unlinkat(folderFd, from.c_str(), 0);
    // Saved before unlinkat, which may set errno itself, so the caller still gets linkat's own
    // answer, such as EEXIST.
    return error;
}

int publishFile(int folderFd, const std::string& name, std::string_view bytes, mode_t mode, Publish publish)
{
    // A slash would lead out of the folder held: "sub/file" would get a temporary called
    // ".sub/file." and digits, in another folder altogether.
    if (name.empty() || name.find('/') != std::string::npos)
        return EINVAL;
    Temporary temporary = openTemporary(folderFd, name, mode);
    if (!temporary.fd.isValid())
        return temporary.error;
    int error = fillTemporary(temporary, bytes, mode);
    if (error == 0)
        error = putInPlace(folderFd, temporary.name, name, publish);
    if (error != 0) {
        if (publish == Publish::Replace)
            ::unlinkat(folderFd, temporary.name.c_str(), 0);
        return error;
    }
    // The new entry is in place whatever this answers; a folder that cannot
    // be synced is no reason to tell the caller otherwise.
    ::fsync(folderFd);
    return 0;
}

int publishFile(const std::string& folder, const std::string& name, std::string_view bytes, mode_t mode, Publish publish)
{
    const UniqueFd folderFd(::open(folder.c_str(), FolderFlags));
    if (!folderFd.isValid())
        return errno;
    return publishFile(folderFd.get(), name, bytes, mode, publish);
}

WholeFile::Read failedRead(WholeFile::ReadStatus status, int error)
{
    WholeFile::Read read;
    read.status = status;
    read.error = error;
    return read;
}

WholeFile::ReadStatus statusOfFailedOpen(int error, WholeFile::LastLink lastLink)
{
    if (error == ENOENT || error == ENOTDIR)
        return WholeFile::ReadStatus::Missing;
    // O_NOFOLLOW makes openat answer ELOOP for a link in last place. Under Follow the same error
    // means too many links on the way, which is a plain failure.
    if (error == ELOOP && lastLink == WholeFile::LastLink::Refuse)
        return WholeFile::ReadStatus::Link;
    return WholeFile::ReadStatus::Failed;
}

// Reads to the end into bytes, which holds room for the expected size plus
// one byte, so a file that kept its size is read in one allocation and one
// that grew is noticed.
WholeFile::ReadStatus readToEnd(int fd, std::string& bytes, std::size_t limit, int& error)
{
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit)
                return WholeFile::ReadStatus::TooLarge;
            // Here used is at most limit and the buffer is never empty, so this always makes room.
            // With limit 15, a 10-byte file that grows to 20 fills 11 bytes, then 16, and is
            // refused as the 16th proves it too large.
            bytes.resize(std::min(bytes.size() * 2, limit + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            return WholeFile::ReadStatus::Failed;
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    if (used > limit)
        return WholeFile::ReadStatus::TooLarge;
    bytes.resize(used);
    return WholeFile::ReadStatus::Ok;
}

} // namespace

int WholeFile::write(int fd, std::string_view bytes)
{
    return moveAll(bytes.size(), [&](std::size_t done) { return ::write(fd, bytes.data() + done, bytes.size() - done); });
}

int WholeFile::rewrite(int fd, std::string_view bytes)
{
    if (fd < 0)
        return EBADF;
    // Cutting the file does not move the descriptor's position, so the writing uses pwrite with
    // offsets from 0; a plain write at position 500 would leave 500 zero bytes in front.
    if (::ftruncate(fd, 0) != 0)
        return errno;
    return moveAll(bytes.size(), [&](std::size_t done) {
        return ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    });
}

int WholeFile::replace(int folderFd, const std::string& name, std::string_view bytes, mode_t mode)
{
    return publishFile(folderFd, name, bytes, mode, Publish::Replace);
}

int WholeFile::replace(const std::string& folder, const std::string& name, std::string_view bytes, mode_t mode)
{
    return publishFile(folder, name, bytes, mode, Publish::Replace);
}

int WholeFile::create(int folderFd, const std::string& name, std::string_view bytes, mode_t mode)
{
    return publishFile(folderFd, name, bytes, mode, Publish::KeepExisting);
}

int WholeFile::create(const std::string& folder, const std::string& name, std::string_view bytes, mode_t mode)
{
    return publishFile(folder, name, bytes, mode, Publish::KeepExisting);
}

WholeFile::Read WholeFile::read(const std::string& path, std::size_t limit, LastLink lastLink)
{
    return read(AT_FDCWD, path, limit, lastLink);
}

WholeFile::Read WholeFile::read(int folderFd, const std::string& name, std::size_t limit, LastLink lastLink)
{
    const int flags = ReadFlags | (lastLink == LastLink::Refuse ? O_NOFOLLOW : 0);
    const UniqueFd fd(::openat(folderFd, name.c_str(), flags));
    if (!fd.isValid()) {
        const int error = errno;
        return failedRead(statusOfFailedOpen(error, lastLink), error);
    }
    return readOpened(fd.get(), limit);
}

WholeFile::Read WholeFile::readOpened(int fd, std::size_t limit)
{
    Read read;
    if (::fstat(fd, &read.info) != 0) {
        read.error = errno;
        return read;
    }
    if (!S_ISREG(read.info.st_mode)) {
        read.status = ReadStatus::NotRegular;
        return read;
    }
    const auto size = static_cast<std::size_t>(read.info.st_size);
    if (size > limit) {
        read.status = ReadStatus::TooLarge;
        return read;
    }
    // The spare byte leaves room for the read that answers 0 at the end: 10 bytes get a buffer of
    // 11, and no growth is needed. A file that reports size 0 but has contents starts at 1 byte
    // and doubles.
    read.bytes.resize(size + 1);
    read.status = readToEnd(fd, read.bytes, limit, read.error);
    // A part read before an error or before the limit was passed must not be taken for the file.
    if (!read.ok())
        read.bytes.clear();
    return read;
}

} // namespace platform
