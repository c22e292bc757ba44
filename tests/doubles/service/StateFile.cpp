#include "StateFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace {

// Accounts and sessions of a local stand-in take kilobytes; a file far larger
// is not one of ours.
constexpr qint64 MaxStateBytes = qint64(16) * 1024 * 1024;

} // namespace

StateFile::StateFile(const QString &path)
    : m_path(path)
{
}

QString StateFile::path() const
{
    return m_path;
}

std::optional<QJsonObject> StateFile::read()
{
    QFile file(m_path);
    if (!file.exists())
        return QJsonObject();
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(MaxStateBytes + 1);
    if (bytes.size() > MaxStateBytes) {
        m_error = QStringLiteral("%1 is too large to be a state file").arg(m_path);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (!document.isObject()) {
        m_error = QStringLiteral("%1 holds no JSON object: %2").arg(m_path, parseError.errorString());
        return std::nullopt;
    }
    return document.object();
}

bool StateFile::write(const QJsonObject &state)
{
    QSaveFile file(m_path);
    // QSaveFile keeps the permissions of a file it replaces; a new one would
    // take the umask's.
    const bool written = file.open(QIODevice::WriteOnly)
        && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(QJsonDocument(state).toJson(QJsonDocument::Indented)) >= 0 && file.commit();
    if (!written)
        m_error = QStringLiteral("cannot write %1: %2").arg(m_path, file.errorString());
    return written;
}

QString StateFile::errorString() const
{
    return m_error;
}
