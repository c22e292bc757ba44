/*
 * Walks from a file up through its folders and stops at the first step that fails a test. check
 * first rejects unsuitable paths by their text, then has examine judge the file and each folder
 * parentOf yields.
 */
#include "base/AdministeredFile.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr mode_t WritableByOthers = S_IWGRP | S_IWOTH;

bool hasDotStep(const std::string& path)
{
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string step = path.substr(start, end - start);
        // Whole steps are compared: "/a/../b" is caught, "/a/..b" is not.
        if (step == "." || step == "..")
            return true;
        start = end + 1;
    }
    return false;
}

std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // "/opt/tool" gives "/opt", and "/opt" gives "/" rather than an empty string.
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// One step of the walk: the file itself (isFile) or a folder above it.
AdministeredFile::Check examine(const std::string& path, bool isFile, uid_t owner)
{
    using Verdict = AdministeredFile::Verdict;
    struct stat info {};
    // lstat reports a link itself, where stat would describe its target.
    if (::lstat(path.c_str(), &info) != 0)
        return {Verdict::Missing, path, errno};
    if (S_ISLNK(info.st_mode))
        return {Verdict::Link, path, 0};
    if (isFile ? !S_ISREG(info.st_mode) : !S_ISDIR(info.st_mode))
        return {Verdict::NotRegular, path, 0};
    if (info.st_uid != owner)
        return {Verdict::WrongOwner, path, 0};
    if ((info.st_mode & WritableByOthers) != 0)
        return {Verdict::OpenToOthers, path, 0};
    return {Verdict::Trusted, path, 0};
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

AdministeredFile::Check AdministeredFile::check(const std::string& path, uid_t owner, const std::string& walkEnd)
{
    if (path.empty() || path.front() != '/' || hasDotStep(path))
        return {Verdict::NotAbsolute, path, 0};
    // "/srv/" becomes "/srv", the form parentOf gives for "/srv/tool"; unmatched, the walk would
    // go on to "/".
    const std::string end = withoutTrailingSlashes(walkEnd);
    Check step = examine(path, true, owner);
    std::string folder = path;
    // The end is tested before moving up, so the end folder itself has been examined.
    while (step.trusted() && folder != "/" && folder != end) {
        folder = parentOf(folder);
        step = examine(folder, false, owner);
    }
    return step.trusted() ? Check{Verdict::Trusted, path, 0} : step;
}

} // namespace platform
