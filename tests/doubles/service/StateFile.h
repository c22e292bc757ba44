#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One JSON object that the stand-in keeps in a file between its runs. The
// file holds the stand-in's passwords and live tokens, so it is the owner's
// alone (0600); it is written whole under a temporary name and renamed over,
// so a run that dies mid-write leaves the former state.
class StateFile
{
public:
    explicit StateFile(const QString &path);

    QString path() const;
    // An empty object when there is no file yet. Nothing, with errorString(),
    // when a file is there but cannot be read or holds no JSON object: it is
    // someone's data, not ours to replace.
    std::optional<QJsonObject> read();
    bool write(const QJsonObject &state);
    QString errorString() const;

private:
    QString m_path;
    QString m_error;
};
