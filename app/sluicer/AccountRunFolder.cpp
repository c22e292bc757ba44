#include "sluicer/AccountRunFolder.h"

#include "base/FolderWalk.h"
#include "base/KnownFolders.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t PrivateFolderMode = 0700;

// Creates the steps that are missing, each closed to others as the base
// directories ask; what exists is left as it is for RunFolder to judge.
void makeMissingFolders(const QString& path)
{
    const QStringList steps = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString made;
    for (const QString& step : steps) {
        made += QLatin1Char('/') + step;
        ::mkdir(QFile::encodeName(made).constData(), PrivateFolderMode);
    }
}

} // namespace

QString accountRunFolderPath(const QString& folder)
{
    if (!folder.isEmpty())
        return folder;
    const std::string product = platform::productFolder(platform::KnownFolder::LocalAppData, "Quorvel");
    return product.empty() ? QString() : QFile::decodeName(product.c_str()) + QStringLiteral("/run");
}

std::optional<platform::RunFolder> openAccountRunFolder(const QString& folder)
{
    const QString path = accountRunFolderPath(folder);
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    makeMissingFolders(path);
    // The product folder and run itself stay as named: a link there is refused.
    const std::string named = platform::FolderWalk::resolveLinksAbove(QFile::encodeName(path).toStdString(), 2);
    return std::move(platform::RunFolder::open(named, ::getuid()).folder);
}
