#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// One process of a detection snapshot.
struct ProcessInfo {
    quint32 pid = 0;
    QString exe;          // executable name in lower case (the platform's one naming rule)
    QString path;         // image path in the path normal form (SteamLibrary.h); empty when unreadable
    quint64 workingSet = 0; // resident bytes; 0 when unreadable
    std::optional<quint32> realUid = std::nullopt; // the account that runs it; none when unreadable
};

// Whether the process is run by `user` (its real user). One whose user could
// not be read is nobody's. The one rule by which the program tells the
// player's processes from other accounts' that run programs of the same name.
bool isUsersProcess(const ProcessInfo& process, quint32 user);

// The processes running now, in ascending pid order; empty when the process
// table cannot be read.
QList<ProcessInfo> takeProcessSnapshot();
