#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One process of a detection snapshot.
struct ProcessInfo {
    quint32 pid = 0;
    QString exe;          // executable name in lower case (the platform's one naming rule)
    QString path;         // image path in the path normal form (SteamLibrary.h); empty when unreadable
    quint64 workingSet = 0; // resident bytes; 0 when unreadable
};

// The processes running now, in ascending pid order; empty when the process
// table cannot be read.
QList<ProcessInfo> takeProcessSnapshot();
