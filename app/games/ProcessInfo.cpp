/*
 * Turns the platform's process list into the form used for detection, keeping its order, and
 * decides whether a process belongs to a given user.
 */
#include "games/ProcessInfo.h"

#include "games/SteamLibrary.h"
#include "processes/ProcessSnapshot.h"

#include <QFile>

namespace {

QString fromSystem(const std::string& text)
{
    return QFile::decodeName(QByteArray::fromStdString(text));
}

} // namespace

QList<ProcessInfo> takeProcessSnapshot()
{
    const std::vector<platform::ProcessEntry> entries = platform::snapshotProcesses();
    QList<ProcessInfo> processes;
    processes.reserve(static_cast<qsizetype>(entries.size()));
    for (const platform::ProcessEntry& entry : entries) {
        const QString path = fromSystem(entry.imagePath);
        processes.append({entry.pid, fromSystem(entry.exeName).toLower(),
                          path.isEmpty() ? QString() : normalizePath(path), entry.workingSetBytes, entry.realUid});
    }
    return processes;
}

bool isUsersProcess(const ProcessInfo& process, quint32 user)
{
    // An empty optional equals no value, so a process with an unreadable user is false for every
    // account, 0 included.
    return process.realUid == user;
}
