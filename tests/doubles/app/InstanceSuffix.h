#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QUuid>

// A suffix for the entry harness's single-instance names (QUORVEL_HARNESS_SUFFIX)
// that no real instance and no other test shares; runs given the same suffix
// see each other. The show channel is a socket file in the temporary folder,
// named after the user and the suffix, which a run that was killed or crashed
// leaves behind: whatever the suffix's runs left there goes with the suffix.
// Declare it ahead of the runs, so that they end first.
class InstanceSuffix {
public:
    explicit InstanceSuffix(const QString& tag = QStringLiteral("test"))
        : m_text(QLatin1Char('-') + tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12))
    {
    }
    ~InstanceSuffix() { removeChannels(); }
    InstanceSuffix(const InstanceSuffix&) = delete;
    InstanceSuffix& operator=(const InstanceSuffix&) = delete;

    const QString& text() const { return m_text; }

    // The show channels of this suffix's runs, whichever user ran them.
    QStringList channels() const
    {
        return QDir(QDir::tempPath())
            .entryList({QStringLiteral("quorvel-instance-*") + m_text}, QDir::System | QDir::Files | QDir::Hidden);
    }

    void removeChannels() const
    {
        QDir temporary(QDir::tempPath());
        for (const QString& channel : channels())
            temporary.remove(channel);
    }

private:
    QString m_text;
};
