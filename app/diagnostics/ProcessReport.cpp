/*
 * Turns a snapshot of the machine's processes into the JSON array of a problem report.
 * collectProcesses reads window titles, processes, sockets and the home folder into one
 * ProcessListInput; buildProcessReport then works from that input alone and reads nothing from the
 * system. Processes are filtered and merged into groups, the groups are sorted, and entries are
 * written until the cap is reached. Titles, endpoints and the network flag are joined to a process
 * by its id.
 */
#include "diagnostics/ProcessReport.h"

#include "base/CurrentUser.h"
#include "desktop/WindowTitles.h"
#include "processes/ProcessSnapshot.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include <netinet/in.h>

namespace {

// The folders of the system's own programs, which a report never lists.
const QStringList& systemFolders()
{
    static const QStringList folders{QStringLiteral("/usr/sbin/"), QStringLiteral("/sbin/"),
                                     QStringLiteral("/usr/lib/systemd/"), QStringLiteral("/usr/libexec/")};
    return folders;
}

// Process ids of the system itself on any platform the report comes from.
constexpr quint32 LastSystemPid = 4;
constexpr double BytesPerMiB = 1048576.0;

// One entry in the making: a single process at first, then the sum of those that share its name
// and path.
struct ProcessGroup {
    QString name;
    QString path;
    QString title;
    QStringList remotes;
    bool net = false;
    double memMb = 0;
};

bool isLoopback(quint32 networkOrder)
{
    return (ntohl(networkOrder) >> 24) == 127;
}

void addEndpoint(QStringList& list, const QString& endpoint)
{
    if (list.size() < MaxReportedEndpoints && !list.contains(endpoint))
        list.append(endpoint);
}

QString endpointText(const platform::SocketEndpoint& socket)
{
    if (socket.protocol == platform::PortProtocol::Udp)
        return QStringLiteral("UDP :%1").arg(socket.localPort);
    return QStringLiteral("%1:%2").arg(QHostAddress(ntohl(socket.remoteAddress)).toString()).arg(socket.remotePort);
}

bool qualifies(const platform::SocketEndpoint& socket)
{
    // A UDP socket is judged by its local address, as no peer is looked at; for TCP a zero remote
    // address means there is no connection to report.
    if (socket.protocol == platform::PortProtocol::Udp)
        return !isLoopback(socket.localAddress);
    return socket.remoteAddress != 0 && !isLoopback(socket.remoteAddress);
}

bool isSystemProgram(const QString& path)
{
    // An empty path starts with none of the folders, so a process whose path could not be read is
    // not taken for a system program.
    return std::any_of(systemFolders().begin(), systemFolders().end(),
                       [&](const QString& folder) { return path.startsWith(folder, Qt::CaseInsensitive); });
}

// The home folder only as a whole folder: "/home/ann" must not turn
// "/home/anna/x" into "%USERPROFILE%a/x".
QString hideHome(const QString& path, QString home)
{
    while (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    // A home of "/" has been chopped to nothing by now and hides nothing. With "/home/ann/", the
    // path "/home/ann/g/x" becomes "%USERPROFILE%/g/x".
    if (home.isEmpty() || !path.startsWith(home + QLatin1Char('/')))
        return path;
    return QStringLiteral("%USERPROFILE%") + path.mid(home.size());
}

bool comesFirst(const ProcessGroup& a, const ProcessGroup& b)
{
    if (a.net != b.net)
        return a.net;
    if (a.title.isEmpty() != b.title.isEmpty())
        return !a.title.isEmpty();
    // Equal sizes give false both ways, as a strict ordering must, and the stable sort then keeps
    // the groups in the order they were met.
    return a.memMb > b.memMb;
}

QJsonObject entryOf(const ProcessGroup& group)
{
    QJsonObject entry{{QStringLiteral("name"), group.name}};
    if (!group.path.isEmpty())
        entry.insert(QStringLiteral("path"), group.path);
    if (!group.title.isEmpty())
        entry.insert(QStringLiteral("title"), group.title.left(MaxReportedTitle));
    if (group.net)
        entry.insert(QStringLiteral("net"), true);
    if (!group.remotes.isEmpty())
        entry.insert(QStringLiteral("remote"), QJsonArray::fromStringList(group.remotes));
    // The test is on the unrounded size: 0.7 is left out although it would round to 1, while 1.5
    // is written as 2.
    if (group.memMb >= 1)
        entry.insert(QStringLiteral("memMb"), qint64(std::llround(group.memMb)));
    return entry;
}

void addTo(ProcessGroup& group, const ProcessGroup& process)
{
    group.memMb += process.memMb;
    group.net = group.net || process.net;
    // The first title met stays, so the result depends on the order of the snapshot.
    if (group.title.isEmpty())
        group.title = process.title;
    for (const QString& remote : process.remotes)
        addEndpoint(group.remotes, remote);
}

QList<ProcessGroup> groupProcesses(const ProcessListInput& input)
{
    QList<ProcessGroup> groups;
    // Holds indexes into groups rather than pointers, since appending may move the elements.
    QHash<QString, qsizetype> byKey;
    for (const ProcessSample& sample : input.processes) {
        if (sample.pid <= LastSystemPid || sample.pid == input.ownPid || isSystemProgram(sample.path))
            continue;
        ProcessGroup process{sample.name, sample.path, input.titles.value(sample.pid),
                             input.endpoints.value(sample.pid), input.networked.contains(sample.pid),
                             double(sample.memoryBytes) / BytesPerMiB};
        // Dropped before grouping, so the memory of such a process is not added to a group of the
        // same name either.
        if (process.path.isEmpty() && process.title.isEmpty() && !process.net)
            continue;
        process.path = hideHome(process.path, input.homeFolder);
        // Spellings that differ only in case share a key, and processes without a path merge by
        // name alone.
        const QString key = process.name.toLower() + QLatin1Char('|') + process.path.toLower();
        const auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            byKey.insert(key, groups.size());
            groups.append(process);
        } else {
            addTo(groups[*found], process);
        }
    }
    return groups;
}

} // namespace

void processNetworkEndpoints(const std::vector<platform::SocketEndpoint>& sockets,
                             QHash<quint32, QStringList>& endpoints, QSet<quint32>& networked)
{
    for (const platform::SocketEndpoint& socket : sockets) {
        if (socket.owner == platform::OtherOwner || !qualifies(socket))
            continue;
        // Marked before the endpoint is added, so a process counts as networked even when its list
        // is full.
        networked.insert(socket.owner);
        addEndpoint(endpoints[socket.owner], endpointText(socket));
    }
}

QJsonArray buildProcessReport(const ProcessListInput& input)
{
    QList<ProcessGroup> groups = groupProcesses(input);
    std::stable_sort(groups.begin(), groups.end(), comesFirst);
    QJsonArray report;
    for (const ProcessGroup& group : groups) {
        // The cap comes after the sort, so what falls off is the lowest ranked.
        if (report.size() >= MaxReportedProcesses)
            break;
        report.append(entryOf(group));
    }
    return report;
}

QJsonArray collectProcesses()
{
    ProcessListInput input;
    for (const auto& [pid, title] : platform::mainWindowTitles(platform::listTopLevelWindows()))
        input.titles.insert(pid, QString::fromStdString(title));
    const std::vector<platform::ProcessEntry> snapshot = platform::snapshotProcesses();
    if (snapshot.empty())
        return {};
    std::vector<std::uint32_t> pids;
    pids.reserve(snapshot.size());
    for (const platform::ProcessEntry& process : snapshot) {
        pids.push_back(process.pid);
        input.processes.append({process.pid, QString::fromStdString(process.exeName),
                                QString::fromStdString(process.imagePath), process.workingSetBytes});
    }
    processNetworkEndpoints(platform::loadSocketEndpoints(pids).sockets, input.endpoints, input.networked);
    // Without a user the home folder stays empty, and hideHome then leaves the paths as they are.
    if (const auto user = platform::currentUser())
        input.homeFolder = QString::fromStdString(user->home);
    input.ownPid = quint32(QCoreApplication::applicationPid());
    return buildProcessReport(input);
}
