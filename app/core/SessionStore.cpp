#include "SessionStore.h"

#include "desktop/DataProtection.h"
#include "ProductFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

const QString SessionFileName = QStringLiteral("session.bin");
const std::string BlobDescription = "Quorvel session";
// A token and a user object take a few kilobytes. A file far larger is not a
// session, and is refused before it is read into memory.
constexpr qint64 MaxFileSize = 1 << 20;

std::vector<std::uint8_t> bytesOf(const QByteArray& data)
{
    return {data.cbegin(), data.cend()};
}

QByteArray byteArrayOf(const std::vector<std::uint8_t>& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Only a folder made here is made private; an existing one's permissions are
// the user's business.
void ensureFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    QDir().mkpath(QFileInfo(QDir::cleanPath(folder)).absolutePath());
    QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::optional<QByteArray> readBounded(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return std::nullopt;
    // size() says nothing for special files: the read itself is bounded too.
    QByteArray data = file.read(MaxFileSize + 1);
    if (data.size() > MaxFileSize || file.error() != QFile::NoError)
        return std::nullopt;
    return data;
}

// The new contents are complete and on disk under a private temporary name in
// the same folder before the rename puts them in place, so a failure at any
// step leaves the former file as it was.
bool replaceFile(const QString& path, const QByteArray& contents)
{
    QTemporaryFile temporary(path + QLatin1String(".XXXXXX")); // created 0600
    if (!temporary.open() || temporary.write(contents) != contents.size() || !temporary.flush()
        || ::fsync(temporary.handle()) != 0)
        return false;
    std::error_code error;
    std::filesystem::rename(nativePath(temporary.fileName()), nativePath(path), error);
    if (error)
        return false;
    // The object still names the temporary path, which no longer exists.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace

SessionStore::SessionStore(QObject* parent)
    : SessionStore(ProductFolders::dataFolder(), parent)
{
}

SessionStore::SessionStore(const QString& folder, QObject* parent)
    : QObject(parent)
{
    // Without a folder the path would be relative to wherever the program runs.
    if (folder.isEmpty())
        return;
    ensureFolder(folder);
    m_filePath = QDir::cleanPath(folder + QLatin1Char('/') + SessionFileName);
}

bool SessionStore::save(const QVariantMap& session)
{
    if (m_filePath.isEmpty())
        return false;
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(session)).toJson(QJsonDocument::Compact);
    const auto sealed = platform::DataProtection(nativePath(folder())).protect(bytesOf(json), BlobDescription);
    if (!sealed.ok())
        return false;
    return replaceFile(m_filePath, byteArrayOf(sealed.blob));
}

QVariantMap SessionStore::load() const
{
    if (m_filePath.isEmpty())
        return {};
    const std::optional<QByteArray> blob = readBounded(m_filePath);
    if (!blob)
        return {};
    const auto opened = platform::DataProtection(nativePath(folder())).unprotect(bytesOf(*blob));
    if (!opened.ok())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(byteArrayOf(opened.plain));
    if (!document.isObject())
        return {};
    return document.object().toVariantMap();
}

void SessionStore::clear()
{
    if (!m_filePath.isEmpty())
        QFile::remove(m_filePath);
}

QString SessionStore::filePath() const
{
    return m_filePath;
}

QString SessionStore::folder() const
{
    return QFileInfo(m_filePath).path();
}
