#pragma once

#include "processes/SocketEndpoints.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The list of running programs a problem report may carry, so that support can
// find a game the program did not recognise or a program that gets in its way.
// Processes of one executable in one folder become one entry; the system's own
// programs are left out; the user's home is written "%USERPROFILE%".
//
// Each entry is an object with "name", and only when they say something:
// "path", "title" (at most 160 characters), "net" (true), "remote" (at most 8
// endpoints: "a.b.c.d:port" for a TCP connection, "UDP :port" for a UDP
// socket) and "memMb" (whole MiB, at least 1). Networked programs come first,
// then those with a window title, then the larger; at most 400 entries.

// One process as the snapshot saw it.
struct ProcessSample {
    quint32 pid = 0;
    QString name;
    QString path; // empty when it cannot be read
    quint64 memoryBytes = 0;
};

// Everything the list is made from, read at about the same moment.
struct ProcessListInput {
    QList<ProcessSample> processes;
    QHash<quint32, QString> titles;
    QHash<quint32, QStringList> endpoints;
    QSet<quint32> networked;
    // The user's home folder as the account names it; empty for none.
    QString homeFolder;
    quint32 ownPid = 0;
};

inline constexpr qsizetype MaxReportedEndpoints = 8;
inline constexpr qsizetype MaxReportedProcesses = 400;
inline constexpr qsizetype MaxReportedTitle = 160;

// Which processes use the network and with whom: an established TCP
// connection to a remote address that is neither 0 nor on 127/8, a UDP socket
// not bound on 127/8 (the wildcard counts). Endpoints per process are unique
// and at most MaxReportedEndpoints, in the order met.
void processNetworkEndpoints(const std::vector<platform::SocketEndpoint>& sockets,
                             QHash<quint32, QStringList>& endpoints, QSet<quint32>& networked);

// The group, sort and cap step over what was read.
QJsonArray buildProcessReport(const ProcessListInput& input);

// Reads the system and builds the list. Blocks for the reads: run it on a pool
// thread. Touches no object of the application.
QJsonArray collectProcesses();
