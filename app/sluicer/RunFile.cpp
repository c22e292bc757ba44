/*
 * Reads and stops a run through its files, holding both directions to one ownership rule. Each
 * call opens the file anew by its path, so nothing is kept between calls.
 */
#include "sluicer/RunFile.h"

#include "base/UniqueFd.h"
#include "base/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view StopWord = "STOP";

// A second hard link would mean the same content is also reachable under another name, so exactly
// one is accepted.
bool isOwnRunFile(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
}

} // namespace

QByteArray RunFile::read(const QString& path)
{
    if (path.isEmpty())
        return {};
    const platform::WholeFile::Read file = platform::WholeFile::read(path.toStdString(), MaxBytes);
    if (!file.ok() || !isOwnRunFile(file.info))
        return {};
    return QByteArray(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
}

bool RunFile::writeStop(const QString& path)
{
    if (path.isEmpty())
        return false;
    // No O_TRUNC here: the file is cut only once fstat has shown it is ours.
    const platform::UniqueFd file(
        ::open(path.toStdString().c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isValid())
        return false;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !isOwnRunFile(info))
        return false;
    return platform::WholeFile::rewrite(file.get(), StopWord) == 0;
}
