/*
 * Works on descriptors, so that each check and the use after it concern the same object and not a
 * name that may be rebound in between. The walk splits a path into steps, opens each one relative
 * to the descriptor of the step before and hands out the last two. A single file is held as a path
 * descriptor, checked, then opened through it. The function that does follow links returns text,
 * not a descriptor.
 */
#include "base/FolderWalk.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

// Holds whatever the entry is, a link included, without opening what it
// names, and needs no read permission on folders only passed through.
constexpr int StepFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
constexpr int LastFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The path must be non-empty and start with a slash, which substr(1) drops. Empty steps vanish:
// "//srv/a/" gives "srv" and "a", while "/" gives none.
std::vector<std::string> stepsOf(const std::string& path)
{
    std::vector<std::string> steps;
    std::string step;
    for (const char c : path.substr(1)) {
        if (c != '/') {
            step += c;
        } else if (!step.empty()) {
            steps.push_back(std::move(step));
            // A moved-from string has an unspecified value, so it is emptied before the next step
            // is collected.
            step.clear();
        }
    }
    if (!step.empty())
        steps.push_back(std::move(step));
    return steps;
}

bool isPlainName(const std::string& step)
{
    // An embedded NUL would end the name early at c_str(), and the kernel would see another name
    // than the one checked.
    return step != "." && step != ".." && step.find('\0') == std::string::npos;
}

// The entry `name` of `from` when it is a folder and no link: a path
// descriptor, or the folder open for reading when it is the last step.
UniqueFd openStep(int from, const std::string& name, bool last, int& error)
{
    UniqueFd entry(::openat(from, name.c_str(), StepFlags));
    struct stat info {};
    if (!entry.isValid() || ::fstat(entry.get(), &info) != 0) {
        error = errno;
        return {};
    }
    // With O_PATH and O_NOFOLLOW a link opens as the link itself, so it is refused here and not by
    // openat.
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
        error = S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
        return {};
    }
    if (!last)
        return entry;
    // Reopened from the very entry checked, so a swap since is no matter.
    UniqueFd folder(::openat(entry.get(), ".", LastFlags));
    if (!folder.isValid())
        error = errno;
    return folder;
}

FolderWalk::Opened failed(int error, std::string path)
{
    FolderWalk::Opened opened;
    opened.error = error;
    opened.path = std::move(path);
    return opened;
}

} // namespace

FolderWalk::Opened FolderWalk::open(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return failed(EINVAL, path);
    const std::vector<std::string> steps = stepsOf(path);
    if (steps.empty())
        return failed(EINVAL, path);
    UniqueFd current(::open("/", StepFlags | O_DIRECTORY));
    if (!current.isValid())
        return failed(errno, "/");
    Opened opened;
    opened.parentPath = "/";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        // For "/srv/a" the first pass leaves path "/srv" and parentPath "/", the second "/srv/a"
        // and "/srv".
        if (i > 0)
            opened.parentPath = opened.path;
        opened.path += "/" + steps[i];
        if (!isPlainName(steps[i]))
            return failed(EINVAL, opened.path);
        int error = 0;
        UniqueFd next = openStep(current.get(), steps[i], last, error);
        if (!next.isValid())
            return failed(error, opened.path);
        // Taken before current is overwritten below; for a path of one step the parent is "/"
        // itself.
        if (last)
            opened.parent = std::move(current);
        current = std::move(next);
    }
    opened.folder = std::move(current);
    return opened;
}

UniqueFd FolderWalk::openOwnedFile(int folderFd, const std::string& name, uid_t owner, Access access)
{
    if (name.empty() || !isPlainName(name) || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return {};
    }
    const UniqueFd entry(::openat(folderFd, name.c_str(), StepFlags));
    struct stat held {};
    if (!entry.isValid() || ::fstat(entry.get(), &held) != 0)
        return {};
    if (S_ISLNK(held.st_mode)) {
        errno = ELOOP;
        return {};
    }
    if (!S_ISREG(held.st_mode) || held.st_nlink != 1 || held.st_uid != owner) {
        errno = EPERM;
        return {};
    }
    // Reopened through the held entry itself: whatever took the name since
    // is not what gets opened.
    const std::string self = "/proc/self/fd/" + std::to_string(entry.get());
    const int mode = access == Access::ReadOnly ? O_RDONLY : O_RDWR;
    // O_NOFOLLOW would refuse the /proc entry, which is itself a link, so it is left out here.
    UniqueFd file(::open(self.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file.isValid() || ::fstat(file.get(), &opened) != 0)
        return {};
    if (opened.st_dev != held.st_dev || opened.st_ino != held.st_ino) {
        errno = EPERM;
        return {};
    }
    return file;
}

std::string FolderWalk::resolveLinksAbove(const std::string& path, std::size_t keptSteps)
{
    if (path.empty() || path.front() != '/')
        return {};
    const std::vector<std::string> steps = stepsOf(path);
    if (steps.size() < keptSteps)
        return {};
    // With "/home/ann/x/y" and two kept steps, "/home/ann" goes through realpath and "/x/y" is
    // appended as written. Equal counts leave nothing above, so "/" is resolved.
    const std::size_t resolvedSteps = steps.size() - keptSteps;
    std::string above;
    for (std::size_t i = 0; i < resolvedSteps; ++i)
        above += "/" + steps[i];
    char resolved[PATH_MAX];
    if (::realpath(above.empty() ? "/" : above.c_str(), resolved) == nullptr)
        return {};
    std::string result = resolved;
    // Only a resolved "/" ends in a slash, and adding another would give "//x".
    for (std::size_t i = resolvedSteps; i < steps.size(); ++i)
        result += (result.back() == '/' ? "" : "/") + steps[i];
    return result;
}

} // namespace platform
