/*
 * Names, writes and clears out the run files of a start, working on a RunFolder the caller has
 * already opened. basePath only builds text; write and purge reach the files through the folder's
 * descriptor rather than by looking its path up again. The stem ties naming and purging together:
 * a file named without it would be left behind.
 */
#include "sluicer/HelperRunFiles.h"

#include "base/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view RunFileStem = "quorvel-helper-";
constexpr mode_t RunFileMode = 0600;

qint64 changedMs(const struct stat& info)
{
    // Whole milliseconds, the rest cut off: 5 s and 250999999 ns give 5250.
    return static_cast<qint64>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

} // namespace

QString HelperRunFiles::basePath(const platform::RunFolder& folder, qint64 nowMs)
{
    return QFile::decodeName(folder.path().c_str()) + QLatin1Char('/') + QLatin1String(RunFileStem)
        + QString::number(nowMs);
}

bool HelperRunFiles::write(const platform::RunFolder& folder, const QString& path, QByteArrayView bytes)
{
    const QFileInfo file(path);
    // Compared as text, so another spelling of the same folder is turned down.
    if (QFile::encodeName(file.path()).toStdString() != folder.path())
        return false;
    const std::string_view content(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return platform::WholeFile::replace(folder.fd(), QFile::encodeName(file.fileName()).toStdString(), content,
               RunFileMode)
        == 0;
}

void HelperRunFiles::purge(const platform::RunFolder& folder, qint64 nowMs)
{
    // A separate descriptor, because closedir also closes the one given to fdopendir; folder.fd()
    // must stay open for fstatat and unlinkat.
    const int listing = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(RunFileStem))
            continue;
        struct stat info {};
        if (::fstatat(folder.fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (changedMs(info) < nowMs - PurgeAgeMs)
            ::unlinkat(folder.fd(), entry->d_name, 0);
    }
    ::closedir(entries);
}
