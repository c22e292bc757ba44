#include "account/SessionStore.h"

#include "account/SavedSessionCodec.h"
#include "base/WholeFile.h"
#include "desktop/DataProtection.h"
#include "settings/ProductFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace {

const QString SessionFileName = QStringLiteral("session.bin");
const std::string BlobDescription = "Quorvel session";
constexpr mode_t SessionFileMode = 0600;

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

// Never waits for what sits in the file's place: a FIFO, a device or a link
// reads as nothing, as does a file far larger than any session.
std::optional<QByteArray> readBounded(const QString& path)
{
    const platform::WholeFile::Read read = platform::WholeFile::read(nativePath(path), SessionStore::MaxFileSize);
    if (!read.ok())
        return std::nullopt;
    return QByteArray(read.bytes.data(), static_cast<qsizetype>(read.bytes.size()));
}

// The new contents are complete and on disk under a private temporary name in
// the same folder before the rename puts them in place, so a failure at any
// step leaves the former file as it was.
bool replaceFile(const QString& path, const QByteArray& contents)
{
    const QFileInfo file(path);
    const std::string_view bytes(contents.constData(), static_cast<std::size_t>(contents.size()));
    return platform::WholeFile::replace(nativePath(file.path()), nativePath(file.fileName()), bytes, SessionFileMode) == 0;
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
    const QByteArray json = SavedSessionCodec::encode(session);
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
    return SavedSessionCodec::decode(byteArrayOf(opened.plain));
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
