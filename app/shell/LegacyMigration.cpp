#include "shell/LegacyMigration.h"

#include "account/SessionStore.h"
#include "base/WholeFile.h"
#include "desktop/AutostartStore.h"
#include "desktop/DataProtection.h"
#include "settings/AppConfig.h"
#include "settings/ProductFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <string>
#include <sys/types.h>

namespace {

const QString LegacyName = QStringLiteral("Vantrel");
const QString SessionFileName = QStringLiteral("session.bin");
constexpr mode_t PrivateFileMode = 0600;

std::string nativeText(const QString& text)
{
    return text.toStdString();
}

// The folder is made private only when this creates it: an existing folder's
// permissions are the user's business.
bool ensurePrivateFolder(const QString& folder)
{
    const QDir dir(folder);
    if (dir.exists())
        return true;
    const QString parent = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Created (0600) under a temporary name and linked into place, which never
// takes the place of a file that appeared meanwhile: a failed copy leaves
// nothing. The old session is read only when it is a regular file no larger
// than a session can be, and never waited for.
bool copyPrivately(const QString& from, const QString& to)
{
    const platform::WholeFile::Read read = platform::WholeFile::read(nativePath(from), SessionStore::MaxFileSize);
    if (!read.ok())
        return false;
    const QFileInfo target(to);
    return platform::WholeFile::create(nativePath(target.path()), nativePath(target.fileName()), read.bytes,
               PrivateFileMode) == 0;
}

// The program that an autostart command starts: the quoted path, or the text
// up to the first blank. Empty when the text names none.
QString autostartProgram(const QString& command)
{
    const QString text = command.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype closing = text.indexOf(QLatin1Char('"'), 1);
        return closing > 1 ? text.mid(1, closing - 1) : QString();
    }
    return text.section(QLatin1Char(' '), 0, 0);
}

// Only an entry that starts another program which still exists is someone else's.
bool belongsToThisProgram(const QString& command, const QString& appFolder)
{
    const QString program = autostartProgram(command);
    if (program.isEmpty())
        return true;
    const QFileInfo info(program);
    if (!info.isFile())
        return true;
    return QDir::cleanPath(info.absolutePath()).compare(QDir::cleanPath(appFolder), Qt::CaseInsensitive) == 0;
}

} // namespace

void migrateLegacyInstall()
{
    QSettings oldStore(QSettings::NativeFormat, QSettings::UserScope, LegacyName, LegacyName);
    QSettings newStore(QSettings::NativeFormat, QSettings::UserScope, AppConfig::productName(),
                       AppConfig::productName());
    copyLegacySettings(oldStore, newStore);
    copyLegacySessionFile(ProductFolders::dataFolder(LegacyName), ProductFolders::dataFolder());
    platform::AutostartStore run;
    migrateAutostartValue(run, LegacyName, AppConfig::productName(), AppConfig::autostartCommand(),
                          QCoreApplication::applicationDirPath());
}

bool copyLegacySettings(QSettings& oldStore, QSettings& newStore)
{
    // Only the user's own stores count: system-wide defaults neither make the
    // new store "used" nor deserve to be pinned in it.
    oldStore.setFallbacksEnabled(false);
    newStore.setFallbacksEnabled(false);
    if (!newStore.allKeys().isEmpty())
        return false;
    // A file Qt could not read looks empty, yet writing would replace it.
    if (newStore.status() != QSettings::NoError || !AppConfig::isSettingsFileIntact(newStore.fileName()))
        return false;
    const QStringList keys = oldStore.allKeys();
    if (keys.isEmpty())
        return false;
    for (const QString& key : keys)
        newStore.setValue(key, oldStore.value(key));
    newStore.sync();
    return newStore.status() == QSettings::NoError;
}

bool copyLegacySessionFile(const QString& oldFolder, const QString& newFolder)
{
    if (oldFolder.isEmpty() || newFolder.isEmpty() || QDir::cleanPath(oldFolder) == QDir::cleanPath(newFolder))
        return false;
    const QString newFile = newFolder + QLatin1Char('/') + SessionFileName;
    const QFileInfo oldFile(oldFolder + QLatin1Char('/') + SessionFileName);
    if (QFileInfo(newFile).exists() || QFileInfo(newFile).isSymLink())
        return false;
    if (!oldFile.isFile() || oldFile.isSymLink())
        return false;
    if (!ensurePrivateFolder(newFolder))
        return false;
    // The session opens only with the key it was sealed with: the key comes
    // first, and goes again when the session cannot follow it.
    const platform::KeyCopyResult key = platform::DataProtection(nativePath(oldFolder)).copyKeyTo(nativePath(newFolder));
    if (!key.ok())
        return false;
    if (copyPrivately(oldFile.filePath(), newFile))
        return true;
    if (key.created)
        QFile::remove(newFolder + QLatin1Char('/') + QLatin1String(platform::DataProtection::KeyFileName));
    return false;
}

bool migrateAutostartValue(platform::AutostartStore& run, const QString& oldName, const QString& newName,
                           const QString& command, const QString& appFolder)
{
    const auto oldCommand = run.value(nativeText(oldName));
    if (!oldCommand || run.contains(nativeText(newName)))
        return false;
    if (!belongsToThisProgram(QString::fromStdString(*oldCommand), appFolder))
        return false;
    // The old entry goes only once the new one is in place.
    if (!run.setValue(nativeText(newName), nativeText(command)))
        return false;
    run.remove(nativeText(oldName));
    return true;
}
