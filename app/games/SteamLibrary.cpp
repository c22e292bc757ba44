/*
 * Locates the Steam client folder, gathers its library folders and reads each library's manifests
 * into a map from application id to normalised install folder. Control runs from
 * steamGameFolders() through steamInstallPath() and libraryList() to addLibraryApplications(),
 * while the parsing functions work on content that has already been read. A file that cannot be
 * read arrives as empty content, in which no pattern matches, so it adds nothing and the scan goes
 * on. What outlives a call is constant: the setting names and the three patterns, each built on
 * first use.
 */
#include "games/SteamLibrary.h"

#include "base/CurrentUser.h"
#include "base/KnownFolders.h"
#include "base/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <cstddef>

#include <unistd.h>

namespace {

// A Steam file larger than this is not Steam's: it counts as empty.
constexpr std::size_t SteamFileLimit = 4 * 1024 * 1024;

const QString SteamOrganisation = QStringLiteral("Valve");
const QString SteamApplication = QStringLiteral("Steam");

const QRegularExpression& libraryPathPattern()
{
    // The capture takes everything up to the next quote and needs at least one character, so
    // "path" "" does not match. Backslashes in it are still doubled: the callers undo that.
    static const QRegularExpression pattern(QStringLiteral(R"re("path"\s+"([^"]+)")re"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& appIdPattern()
{
    // Only digits match, so a negative id is not found at all rather than read without its sign.
    static const QRegularExpression pattern(QStringLiteral(R"re("appid"\s+"(\d+)")re"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& installDirPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"re("installdir"\s+"([^"]+)")re"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Whole content of a regular file up to the limit; anything else (missing,
// unreadable, oversized, a pipe or device that could block or never end) is
// empty. Steam's folders are often links, and so may its files be.
QByteArray readSteamFile(const QString& fileName)
{
    const platform::WholeFile::Read read = platform::WholeFile::read(
        QFile::encodeName(fileName).toStdString(), SteamFileLimit, platform::WholeFile::LastLink::Follow);
    // A failed read and an empty file look the same to the callers, which therefore need no error
    // path.
    return read.ok() ? QByteArray(read.bytes.data(), static_cast<qsizetype>(read.bytes.size())) : QByteArray();
}

QString registeredSteamPath()
{
    // A user-scope QSettings falls back to the system-wide files by default, so a machine-wide
    // "SteamPath" is found here too, ahead of "InstallPath".
    const QSettings user(QSettings::NativeFormat, QSettings::UserScope, SteamOrganisation, SteamApplication);
    const QString steamPath = user.value(QStringLiteral("SteamPath")).toString();
    if (!steamPath.isEmpty())
        return steamPath;
    const QSettings machine(QSettings::NativeFormat, QSettings::SystemScope, SteamOrganisation, SteamApplication);
    return machine.value(QStringLiteral("InstallPath")).toString();
}

QStringList libraryList(const QString& steam)
{
    // The client folder is itself a library and goes in first, so it is scanned even when the
    // library list is missing. Paths differing only in case count as one, and the first spelling
    // stays.
    QStringList libraries{steam};
    const QByteArray content = readSteamFile(steam + QLatin1String("/steamapps/libraryfolders.vdf"));
    for (const QString& path : steamLibraryPaths(content)) {
        if (!libraries.contains(path, Qt::CaseInsensitive))
            libraries.append(path);
    }
    return libraries;
}

void addLibraryApplications(const QString& library, SteamFolders& folders)
{
    const QDir steamapps(library + QLatin1String("/steamapps"));
    if (!steamapps.exists())
        return;
    const QStringList manifests =
        steamapps.entryList({QStringLiteral("appmanifest_*.acf")}, QDir::Files, QDir::Unsorted);
    for (const QString& manifest : manifests) {
        int appId = 0;
        QString installDir;
        // The id comes from the content, not from the file name; a manifest that does not parse is
        // skipped without affecting the others.
        if (!parseAppManifest(readSteamFile(steamapps.filePath(manifest)), appId, installDir))
            continue;
        QString folder = normalizePath(steamapps.filePath(QLatin1String("common/") + installDir));
        // The closing separator keeps one folder from being a prefix of another:
        // "...\common\portal\" does not begin "...\common\portal 2\", which it would without it.
        if (!folder.endsWith(QLatin1Char('\\')))
            folder.append(QLatin1Char('\\'));
        // An insert replaces an earlier value, so an application found in two libraries keeps the
        // folder of the later one.
        folders.insert(appId, folder);
    }
}

} // namespace

SteamFolders steamGameFolders()
{
    return steamGameFolders(steamInstallPath());
}

SteamFolders steamGameFolders(const QString& steam)
{
    SteamFolders folders;
    // Without this an empty folder would turn into "/steamapps" at the root of the file system.
    if (steam.isEmpty())
        return folders;
    for (const QString& library : libraryList(steam))
        addLibraryApplications(library, folders);
    return folders;
}

SteamHomes steamHomes(bool runsAsRoot, const QString& accountHome)
{
    // An empty account home must stay empty in both fields: with the suffix added it would become
    // "/.local/share", an absolute path that would then be searched.
    if (runsAsRoot)
        return {accountHome, accountHome.isEmpty() ? QString() : accountHome + QLatin1String("/.local/share")};
    return {QFile::decodeName(QByteArray::fromStdString(platform::homeFolder())),
            QFile::decodeName(QByteArray::fromStdString(platform::knownFolderPath(platform::KnownFolder::LocalAppData)))};
}

QString steamInstallPath()
{
    const auto user = platform::currentUser();
    const QString accountHome = user ? QFile::decodeName(QByteArray::fromStdString(user->home)) : QString();
    // The effective user id decides, so a program raised by set-user-ID counts as root as well.
    // Without a user record the account home is empty, and root then has only the registered paths
    // to go by.
    return steamInstallPath(steamHomes(::geteuid() == 0, accountHome));
}

QString steamInstallPath(const SteamHomes& homes)
{
    const QString registered = registeredSteamPath();
    // A registered path is returned without checking that it exists, whereas the usual folders
    // below have to contain "steamapps".
    if (!registered.isEmpty())
        return registered;
    // A relative home would make these relative to the working folder.
    const auto below = [](const QString& home, QLatin1String relative) {
        // An empty home is not absolute either, so it gives no candidate instead of
        // "/.steam/steam".
        return QDir::isAbsolutePath(home) ? home + relative : QString();
    };
    const QString usualFolders[] = {
        below(homes.home, QLatin1String("/.steam/steam")),
        below(homes.dataHome, QLatin1String("/Steam")),
        below(homes.home, QLatin1String("/.var/app/com.valvesoftware.Steam/.local/share/Steam")),
    };
    for (const QString& folder : usualFolders) {
        if (!folder.isEmpty() && QFileInfo(folder + QLatin1String("/steamapps")).isDir())
            return folder;
    }
    return {};
}

QStringList steamLibraryPaths(const QByteArray& content)
{
    QStringList paths;
    auto matches = libraryPathPattern().globalMatch(QString::fromUtf8(content));
    while (matches.hasNext()) {
        const QString path = unescapeVdf(matches.next().captured(1));
        // The check runs on the unescaped path: D:\\Games followed by d:\\games gives the single
        // entry D:\Games.
        if (!path.isEmpty() && !paths.contains(path, Qt::CaseInsensitive))
            paths.append(path);
    }
    return paths;
}

bool parseAppManifest(const QByteArray& content, int& appId, QString& installDir)
{
    const QString text = QString::fromUtf8(content);
    const QRegularExpressionMatch idMatch = appIdPattern().match(text);
    const QRegularExpressionMatch dirMatch = installDirPattern().match(text);
    if (!idMatch.hasMatch() || !dirMatch.hasMatch())
        return false;
    // The name is unescaped and trimmed before it is checked, so that " .. " or an escaped
    // backslash is judged by what it finally means.
    const QString dir = unescapeVdf(dirMatch.captured(1)).trimmed();
    if (dir.isEmpty() || dir.contains(QLatin1Char('/')) || dir.contains(QLatin1Char('\\'))
        || dir == QLatin1String("..") || dir == QLatin1String("."))
        return false;
    // toInt() gives 0 for a number beyond the int range, such as 4294967295, so the test below
    // rejects that along with a plain 0.
    const int id = idMatch.captured(1).toInt();
    if (id <= 0)
        return false;
    // The outputs are set only after the last check, which keeps them untouched on every false
    // return.
    appId = id;
    installDir = dir;
    return true;
}

QString unescapeVdf(const QString& text)
{
    QString result = text;
    // The replacement runs once from left to right and does not look at its own output, so four
    // backslashes become two, not one.
    return result.replace(QLatin1String("\\\\"), QLatin1String("\\"));
}

QString normalizePath(const QString& path)
{
    // Spelled out rather than QDir::toNativeSeparators, whose native separator
    // here is "/": the compared form must not depend on the system.
    QString normal = path;
    normal.replace(QLatin1Char('/'), QLatin1Char('\\'));
    normal = normal.toLower();
    // One pass only halves a run: four separators become two, and the second round makes them one.
    // Hence the loop.
    while (normal.contains(QLatin1String("\\\\")))
        normal.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return normal;
}
